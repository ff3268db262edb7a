// FUZZ_CHECK: a rule of the code under test, checked on every fuzz input. A
// broken rule aborts, so that libFuzzer reports it as a crash and saves the
// input that broke it; the message names the rule.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>

#define FUZZ_CHECK(condition)                                                           \
  do {                                                                                  \
    if (!(condition)) {                                                                 \
      std::fprintf(stderr, "%s:%d: rule broken: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                     \
    }                                                                                   \
  } while (0)

namespace utimport {

// The quoted form's rule: single quotes come only in pairs, each run of them
// of even length.
inline bool QuotesDoubled(const std::string& value) {
  std::size_t run = 0;
  for (char c : value + '.') {
    if (c == '\'') {
      ++run;
    } else if (run % 2 != 0) {
      return false;
    } else {
      run = 0;
    }
  }
  return true;
}

}  // namespace utimport
