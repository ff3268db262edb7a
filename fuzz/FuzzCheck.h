// FUZZ_CHECK: a rule of the code under test, checked on every fuzz input. A
// broken rule aborts, so that libFuzzer reports it as a crash and saves the
// input that broke it; the message names the rule.
#pragma once

#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(condition)                                                     \
  do {                                                                            \
    if (!(condition)) {                                                           \
      std::fprintf(stderr, "%s:%d: rule broken: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                               \
    }                                                                             \
  } while (0)
