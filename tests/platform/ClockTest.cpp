#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <ctime>
#include <ostream>

#include "tests/support/CaseName.h"

namespace utimport {

namespace {

using utimport::operator<<;  // cases print as their names (tests/support/CaseName.h)

struct FormatCase {
  const char* name;
  const char* pattern;
  LocalDateTime time;
  char separator;
  const char* expected;
};

constexpr LocalDateTime kAfternoon{2006, 5, 31, 14, 5, 9, 250};
constexpr LocalDateTime kEarly{987, 1, 2, 3, 4, 5, 0};

const FormatCase kFormatCases[] = {
    {"EntryPrefix", "HH:NN:SS ", kAfternoon, ':', "14:05:09 "},
    {"OtherTimeSeparator", "HH:NN:SS ", kAfternoon, '.', "14.05.09 "},
    {"LeadingZeros", "YYYY-MM-DD HH:NN:SS", kEarly, ':', "0987-01-02 03:04:05"},
    {"QuotedTextCopiedWithoutQuotes", "\"MM:SS\"_MM", kAfternoon, '.', "MM:SS_05"},
    {"HourlyFileName", "\"/opt/t/Logs/\"YYYY\"_\"MM\"_\"DD\"/\"HH\"_imp.log\"", kAfternoon, ':',
     "/opt/t/Logs/2006_05_31/14_imp.log"},
    {"OtherCharactersCopied", "Logs/x-HH", kAfternoon, ':', "Logs/x-14"},
    {"LowerCaseIsNotAField", "hh:nn yyyy", kAfternoon, ':', "hh:nn yyyy"},
    {"SingleLettersAreNotFields", "Y M D H N S", kAfternoon, ':', "Y M D H N S"},
    {"ThreeLettersTakeTwoThenCopy", "MMM", kAfternoon, ':', "05M"},
    {"UnclosedQuoteRunsToTheEnd", "HH\"_MM:SS", kAfternoon, '.', "14_MM:SS"},
    {"EmptyQuotes", "HH\"\"NN", kAfternoon, ':', "1405"},
    {"EmptyPattern", "", kAfternoon, ':', ""},
};

class FormatDateTimeTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatDateTimeTest, FormatsAsExpected) {
  const FormatCase& c = GetParam();
  EXPECT_EQ(FormatDateTime(c.pattern, c.time, c.separator), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Patterns, FormatDateTimeTest, ::testing::ValuesIn(kFormatCases), CaseName());

std::time_t ToTimeT(const LocalDateTime& t) {
  std::tm tm = ToTm(t);
  return std::mktime(&tm);
}

TEST(LocalNowTest, LiesBetweenTwoReadingsOfTheSystemClock) {
  std::time_t before = std::time(nullptr);
  LocalDateTime now = LocalNow();
  std::time_t after = std::time(nullptr);

  EXPECT_GE(ToTimeT(now), before);
  EXPECT_LE(ToTimeT(now), after);
  EXPECT_GE(now.millisecond, 0);
  EXPECT_LE(now.millisecond, 999);
}

}  // namespace

}  // namespace utimport
