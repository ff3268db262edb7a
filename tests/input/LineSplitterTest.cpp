#include "input/LineSplitter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/SqlText.h"
#include "tests/support/CaseName.h"

namespace utimport {

namespace {

using utimport::operator<<;  // cases print as their names (tests/support/CaseName.h)

using Fields = std::vector<std::string>;

struct SplitCase {
  std::string line;
  char divider;
  Fields expected;   // in quoted form (single quotes doubled), as a statement writes them
  const char* name;  // what the case shows
};

const SplitCase kCases[] = {
    // The semicolon (59), as most definitions use it.
    {"a;b;c", ';', {"a", "b", "c"}, "plain values"},
    {"a;;b", ';', {"a", "", "b"}, "an empty value between two dividers stays"},
    {";a", ';', {"", "a"}, "a divider at the start gives an empty first value"},
    {"a;", ';', {"a"}, "a divider at the end adds no empty value"},
    {"a;;", ';', {"a", ""}, "only the last divider adds nothing"},
    {"a ; b", ';', {"a", "b"}, "blanks around values and dividers are dropped"},
    {"x y;z", ';', {"x y", "z"}, "blanks inside a plain value stay"},
    {"\"a;b\";c", ';', {"a;b", "c"}, "a divider inside quotes belongs to the value"},
    {"\"say \"\"hi\"\"\";c", ';', {"say \"hi\"", "c"}, "a pair of quotes inside quotes is one"},
    {"\"  a  \";b", ';', {"a", "b"}, "the ends of a quoted value are trimmed too"},
    {"\"ab\"cd;e", ';', {"ab", "cd", "e"}, "text after a closing quote is a value of its own"},
    {"ab\"cd;e", ';', {"ab", "e"}, "a single double quote ends a plain value"},
    {"ab\"\"cd;e", ';', {"ab\"cd", "e"}, "a pair of quotes in a plain value is one"},
    {"rock'n'roll;x", ';', {"rock''n''roll", "x"}, "single quotes are doubled"},
    {"\"\";a", ';', {"", "a"}, "an empty pair of quotes is an empty value"},
    {"a; \"b;c\" ;d", ';', {"a", "b;c", "d"}, "blanks around a quoted value are passed over"},
    {"ab\";x", ';', {"ab\"", "x"}, "a quote at the end of a plain value pairs with the closing one"},
    {"\xC0\xE1\xE2 \xFF;\xE0", ';', {"\xC0\xE1\xE2 \xFF", "\xE0"}, "Windows-1251 letters are plain bytes"},
    {"a\x01;\x1F"
     "b",
     ';',
     {"a", "b"},
     "control characters count as blanks"},
    {"", ';', {}, "an empty line gives no value"},
    // A quoted value without its closing quote runs to the end of the line.
    {"a;\"b;c", ';', {"a", "b;c"}, "unclosed quote keeps the rest of the line"},
    {"\"say \"\"hi", ';', {"say \"hi"}, "pairs still stand for one in an unclosed value"},
    {"\"it's ", ';', {"it''s"}, "an unclosed value is trimmed and quoted as well"},
    // The comma (44; a definition's 188 arrives here as 44).
    {"a,\"b,c\",d", ',', {"a", "b,c", "d"}, "comma divider with a quoted comma"},
    {"1, 2 ,,3", ',', {"1", "2", "", "3"}, "comma divider keeps empty values"},
    // Dividers among the blank characters are passed over like blanks.
    {"a\t\tb", '\t', {"a", "b"}, "two tabs separate like one"},
    {"x y\tz", '\t', {"x y", "z"}, "a blank does not end a tab-divided value"},
    {"a\t\"\"\tb", '\t', {"a", "", "b"}, "an empty value needs a pair of quotes"},
    {"\ta\t", '\t', {"a"}, "leading and trailing tabs give nothing"},
    {"a   b", ' ', {"a", "b"}, "a run of blank dividers separates like one"},
    {"\"a b\" c", ' ', {"a b", "c"}, "a quoted value may hold the blank divider"},
};

class SplitLineTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitLineTest, GivesTheFieldsInOrder) {
  const SplitCase& c = GetParam();
  Fields fields{"left over from an earlier line"};
  SplitLine(c.line, c.divider, fields);
  for (std::string& field : fields) field = QuoteSQLString(field, false);
  EXPECT_EQ(fields, c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Table, SplitLineTest, ::testing::ValuesIn(kCases), CaseName());

}  // namespace

}  // namespace utimport
