// The regional settings as the Windows build reads them from the user's
// locale: the decimal separator, the short date picture and the time
// separator (GetLocaleInfo). The parsing is the same code on every system,
// so it is tested here.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "text/RegionalSettings.h"
#include "tests/support/CaseName.h"

namespace utimport {

namespace {

using utimport::operator<<;  // cases print as their names (tests/support/CaseName.h)

struct LocaleInfoCase {
  const char* name;
  const char* decimal;
  const char* short_date;
  const char* time;
  char decimal_separator;
  char date_separator;
  char time_separator;
  const char* date_order;
};

const LocaleInfoCase kLocaleInfoCases[] = {
    {"Russian", ",", "dd.MM.yyyy", ":", ',', '.', ':', "DMY"},
    {"UnitedStates", ".", "M/d/yyyy", ":", '.', '/', ':', "MDY"},
    {"IsoDateDottedTime", ".", "yyyy-MM-dd", ".", '.', '-', '.', "YMD"},
    {"TwoDigitYear", ",", "dd/MM/yy", ":", ',', '/', ':', "DMY"},
    // Letters in quotes are text, not day, month or year; so is a quoted
    // separator after the year.
    {"QuotedTextIsLiteral", ",", "'den' dd-MM-yyyy' g.'", ":", ',', '-', ':', "DMY"},
    {"DayNameIsNoDay", ".", "ddd dd.MM.yyyy", ":", '.', '.', ':', "DMY"},
    {"EraIsNoYear", ".", "gg yyyy/MM/dd", ":", '.', '/', ':', "YMD"},
    {"IncompleteDateKeepsDefaultOrder", ".", "MM.yyyy", ":", '.', '.', ':', "MDY"},
    // Separators longer than one byte, or letters, cannot serve.
    {"LongSeparatorsKeepDefaults", "\xd9\xab", "yyyy\xe5\xb9\xb4M", "::", '.', '/', ':', "MDY"},
    {"LetterTimeSeparatorIgnored", ".", "d.M.yyyy", "h", '.', '.', ':', "DMY"},
    {"Empty", "", "", "", '.', '/', ':', "MDY"},
};

class FromLocaleInfoTest : public ::testing::TestWithParam<LocaleInfoCase> {};

TEST_P(FromLocaleInfoTest, ReadsSeparatorsAndOrder) {
  const LocaleInfoCase& c = GetParam();
  RegionalSettings s = RegionalSettings::FromLocaleInfo(c.decimal, c.short_date, c.time);
  EXPECT_EQ(s.decimal_separator, c.decimal_separator);
  EXPECT_EQ(s.date_separator, c.date_separator);
  EXPECT_EQ(s.time_separator, c.time_separator);
  EXPECT_EQ(s.date_order, c.date_order);
}

INSTANTIATE_TEST_SUITE_P(Locales, FromLocaleInfoTest, ::testing::ValuesIn(kLocaleInfoCases), CaseName());

}  // namespace

}  // namespace utimport
