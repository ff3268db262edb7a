#include "text/Trim.h"

#include <gtest/gtest.h>

#include <string>

namespace utimport {

namespace {

struct TrimCase {
  std::string text;
  std::string expected;
};

TEST(Trim, RemovesCodesUpTo32AtBothEndsOnly) {
  const TrimCase cases[] = {
      {"", ""},
      {"   ", ""},
      {"abc", "abc"},
      {"  a b  ", "a b"},
      {"\t\r\nvalue\r\n", "value"},
      {std::string("\0\x01x\x1F\x20", 5), "x"},
      {std::string("a\0b", 3), std::string("a\0b", 3)},  // only the ends
      // Windows-1251 letters are above 127 and must not count as blanks.
      {"\xC0\xE1\xE2 ", "\xC0\xE1\xE2"},
      {"\xFF", "\xFF"},
      {"\x21x\x21", "\x21x\x21"},  // 33 is no longer blank
  };
  for (const TrimCase& c : cases) {
    EXPECT_EQ(Trim(c.text), c.expected) << "text of size " << c.text.size();
  }
}

}  // namespace

}  // namespace utimport
