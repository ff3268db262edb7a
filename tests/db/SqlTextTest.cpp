#include "db/SqlText.h"

#include <gtest/gtest.h>

#include <string>

namespace utimport {

namespace {

struct QuoteCase {
  std::string text;
  bool trim;
  std::string expected;
};

TEST(QuoteSQLString, TrimsWhenAskedAndDoublesEverySingleQuoteOnce) {
  const QuoteCase cases[] = {
      {"  it's  ", true, "it''s"},
      {"'''", true, "''''''"},
      {"", true, ""},
      {"", false, ""},
      {"  it's  ", false, "  it''s  "},
      {"''", false, "''''"},
      {"\t\x01 a \r\n", true, "a"},
      {"no quotes", true, "no quotes"},
      {"\"double\"", true, "\"double\""},  // double quotes are left alone
      {"'edge'", true, "''edge''"},
  };
  for (const QuoteCase& c : cases) {
    EXPECT_EQ(QuoteSQLString(c.text, c.trim), c.expected) << c.text;
  }
}

}  // namespace

}  // namespace utimport
