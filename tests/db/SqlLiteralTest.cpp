// The one scanner of quoted literals: where a literal ends and what the
// server reads from it.
#include "db/SqlLiteral.h"

#include <gtest/gtest.h>

#include <string>

namespace utimport {

namespace {

TEST(SqlLiteral, EndAndValue) {
  struct Case {
    const char* text;  // the literal opens at 2, after "x="
    std::size_t end;   // npos: left open
    const char* value;
  };
  const std::size_t kOpen = std::string::npos;
  const Case cases[] = {
      {"x='abc',1", 7, "abc"},
      {"x='',1", 4, ""},
      {"x='it''s'", 9, "it's"},
      {"x=''''", 6, "'"},
      {"x=\"say \"\"hi\"\"\" and", 14, "say \"hi\""},
      {"x='a\"b'", 7, "a\"b"},        // the other quote is a plain character
      {"x=\"a'b\"", 7, "a'b"},
      {"x='open", kOpen, ""},
      {"x='open''", kOpen, ""},       // a doubled quote does not close it
      {"x='", kOpen, ""},
  };
  for (const Case& c : cases) {
    const std::string text = c.text;
    const std::size_t end = QuotedLiteralEnd(text, 2);
    EXPECT_EQ(end, c.end) << text;
    if (end != kOpen) {
      EXPECT_EQ(QuotedLiteralValue(std::string_view(text).substr(2, end - 2)), c.value) << text;
    }
  }
}

}  // namespace

}  // namespace utimport
