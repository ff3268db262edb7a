#include "text/DateText.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>

#include "tests/support/CaseName.h"

namespace utimport {

namespace {

using utimport::operator<<;  // cases print as their names (tests/support/CaseName.h)

const RegionalSettings kRussian{',', '.', ':', "DMY"};
const RegionalSettings kC{};  // MDY with '/' and ':'
const RegionalSettings kIso{'.', '-', ':', "YMD"};

constexpr LocalDateTime kToday{2026, 3, 15, 10, 20, 30, 400};

// The moment as YYYY-MM-DD HH:MM:SS.mmm, or "none"; the cases compare these.
std::string Show(const std::optional<LocalDateTime>& t) {
  if (!t) return "none";
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", t->year, t->month, t->day, t->hour, t->minute,
                t->second, t->millisecond);
  return text;
}

struct DateCase {
  const char* name;
  const RegionalSettings& settings;
  const char* text;
  const char* expected;  // as Show writes it
  LocalDateTime today = kToday;
};

const DateCase kCases[] = {
    // Russian settings: day, month, year with '.', time with ':'.
    {"RuDate", kRussian, "31.05.2006", "2006-05-31 00:00:00.000"},
    {"RuDateAndTime", kRussian, "31.05.2006 14:30:00", "2006-05-31 14:30:00.000"},
    {"RuHourAndMinute", kRussian, "31.05.2006 14:30", "2006-05-31 14:30:00.000"},
    {"RuMilliseconds", kRussian, "31.05.2006 14:30:05.250", "2006-05-31 14:30:05.250"},
    {"MillisecondDigitsAreMilliseconds", kRussian, "31.05.2006 14:30:05.5", "2006-05-31 14:30:05.005"},
    {"SingleDigitParts", kRussian, "1.2.2006 7:5:9", "2006-02-01 07:05:09.000"},
    {"Midnight", kRussian, "31.05.2006 0:00", "2006-05-31 00:00:00.000"},
    {"LastMomentOfTheCalendar", kRussian, "31.12.9999 23:59:59.999", "9999-12-31 23:59:59.999"},
    {"FourDigitYearOne", kRussian, "01.01.0001", "0001-01-01 00:00:00.000"},
    {"ThreeDigitYearIsTakenAsWritten", kRussian, "01.01.987", "0987-01-01 00:00:00.000"},
    // "C" settings: month, day, year with '/'.
    {"CDate", kC, "5/31/2006", "2006-05-31 00:00:00.000"},
    {"CDateAndTime", kC, "05/31/2006 02:30:59", "2006-05-31 02:30:59.000"},
    {"CDayFirstIsNoMonth", kC, "31/05/2006", "none"},
    // Year, month, day with '-'.
    {"IsoDateAndTime", kIso, "2006-05-31 14:30:00", "2006-05-31 14:30:00.000"},
    {"IsoTwoDigitYear", kIso, "06-5-31", "2006-05-31 00:00:00.000"},
    // Years of one or two digits: 1976..2075 seen from 2026.
    {"WindowFirstYear", kRussian, "01.01.76", "1976-01-01 00:00:00.000"},
    {"WindowLastYear", kRussian, "31.12.75", "2075-12-31 00:00:00.000"},
    {"WindowYear99", kRussian, "01.01.99", "1999-01-01 00:00:00.000"},
    {"WindowYear00", kRussian, "01.01.00", "2000-01-01 00:00:00.000"},
    {"OneDigitYear", kRussian, "1.1.5", "2005-01-01 00:00:00.000"},
    {"LeadingZeroKeepsYearOfThreeDigitsLiteral", kRussian, "1.1.050", "0050-01-01 00:00:00.000"},
    {"WindowMovesWithToday", kRussian, "01.01.29", "2129-01-01 00:00:00.000", {2080, 1, 1}},
    {"WindowStartMovesWithToday", kRussian, "01.01.30", "2030-01-01 00:00:00.000", {2080, 1, 1}},
    // The year omitted: today's year, the parts in the order without it.
    {"RuNoYear", kRussian, "31.05", "2026-05-31 00:00:00.000"},
    {"RuNoYearWithTime", kRussian, "31.05 14:30", "2026-05-31 14:30:00.000"},
    {"CNoYear", kC, "5/31", "2026-05-31 00:00:00.000"},
    {"IsoNoYear", kIso, "05-31", "2026-05-31 00:00:00.000"},
    {"NoYearTwentyNinthOfFebruaryInALeapYear", kRussian, "29.02", "2024-02-29 00:00:00.000", {2024, 6, 1}},
    {"NoYearTwentyNinthOfFebruaryOtherwise", kRussian, "29.02", "none"},
    // The calendar.
    {"LeapYear", kRussian, "29.02.2024", "2024-02-29 00:00:00.000"},
    {"LeapCentury", kRussian, "29.02.2000", "2000-02-29 00:00:00.000"},
    {"LeapTwoDigitYear", kRussian, "29.02.00", "2000-02-29 00:00:00.000"},
    {"NotALeapYear", kRussian, "29.02.2023", "none"},
    {"CenturyNotALeapYear", kRussian, "29.02.1900", "none"},
    {"ThirtyFirstOfApril", kRussian, "31.04.2006", "none"},
    {"DayZero", kRussian, "00.05.2006", "none"},
    {"MonthZero", kRussian, "31.00.2006", "none"},
    {"MonthThirteen", kRussian, "31.13.2006", "none"},
    {"YearZero", kRussian, "01.01.0000", "none"},
    // The clock.
    {"Hour24", kRussian, "31.05.2006 24:00", "none"},
    {"Minute60", kRussian, "31.05.2006 23:60", "none"},
    {"Second60", kRussian, "31.05.2006 23:59:60", "none"},
    // Texts that name no moment.
    {"Empty", kRussian, "", "none"},
    {"TimeWithoutDate", kRussian, "14:30", "none"},
    {"TimeWithoutDateC", kC, "14:30:00", "none"},
    {"OnePart", kRussian, "31", "none"},
    {"FourParts", kRussian, "31.05.2006.1", "none"},
    {"TrailingSeparator", kRussian, "31.05.", "none"},
    {"TwoBlanks", kRussian, "31.05.2006  14:30", "none"},
    {"TabInsteadOfBlank", kRussian, "31.05.2006\t14:30", "none"},
    {"LeadingBlank", kRussian, " 31.05.2006", "none"},
    {"TrailingBlank", kRussian, "31.05.2006 ", "none"},
    {"TrailingBlankAfterTime", kRussian, "31.05.2006 14:30 ", "none"},
    {"TextAfterDate", kRussian, "31.05.2006x", "none"},
    {"Letters", kRussian, "3l.05.2006", "none"},
    {"MonthName", kRussian, "31.May.2006", "none"},
    {"Sign", kRussian, "+1.05.2006", "none"},
    {"OtherDateSeparator", kRussian, "31/05/2006", "none"},
    {"OtherTimeSeparator", kRussian, "31.05.2006 14.30", "none"},
    {"HourOnly", kRussian, "31.05.2006 14", "none"},
    {"MinuteMissing", kRussian, "31.05.2006 14:", "none"},
    {"MillisecondsWithoutSeconds", kRussian, "31.05.2006 14:30.250", "none"},
    {"FullStopWithoutMilliseconds", kRussian, "31.05.2006 14:30:00.", "none"},
    {"FourMillisecondDigits", kRussian, "31.05.2006 14:30:00.1234", "none"},
    {"ThreeDigitDay", kRussian, "031.05.2006", "none"},
    {"ThreeDigitHour", kRussian, "31.05.2006 014:30", "none"},
    {"FiveDigitYear", kRussian, "31.05.20066", "none"},
};

class ParseDateTimeTest : public ::testing::TestWithParam<DateCase> {};

TEST_P(ParseDateTimeTest, ReadsTheMomentOrNone) {
  const DateCase& c = GetParam();
  EXPECT_EQ(Show(ParseDateTime(c.text, c.settings, c.today)), c.expected) << '"' << c.text << '"';
}

INSTANTIATE_TEST_SUITE_P(Texts, ParseDateTimeTest, ::testing::ValuesIn(kCases), CaseName());

}  // namespace

}  // namespace utimport
