#include "platform/LocaleSettings.h"

#include <gtest/gtest.h>

#include <clocale>
#include <ostream>
#include <string>

#include "tests/support/CaseName.h"

namespace utimport {

namespace {

using utimport::operator<<;  // cases print as their names (tests/support/CaseName.h)

struct LocaleCase {
  const char* name;
  const char* radix;
  const char* date_format;
  const char* time_format;
  char decimal_separator;
  char date_separator;
  char time_separator;
  const char* date_order;
};

const LocaleCase kLocaleCases[] = {
    {"CLocale", ".", "%m/%d/%y", "%H:%M:%S", '.', '/', ':', "MDY"},
    {"Russian", ",", "%d.%m.%Y", "%T", ',', '.', ':', "DMY"},
    {"IsoDateDottedTime", ".", "%Y-%m-%d", "%H.%M.%S", '.', '-', '.', "YMD"},
    {"CompositeD", ".", "%D", "%R", '.', '/', ':', "MDY"},
    {"CompositeF", ",", "%F", "%r", ',', '-', ':', "YMD"},
    {"FlagsWidthsModifiers", ",", "%-d.%_2m.%EY", "%OH:%0M", ',', '.', ':', "DMY"},
    {"DayWithoutPaddingAndMonthName", ".", "%e %b %Y", "%k:%M", '.', ' ', ':', "DMY"},
    // Multi-byte separators (UTF-8 here) cannot be held in one char.
    {"MultiByteSeparators", "\xd9\xab", "%Y\xe5\xb9\xb4%m\xe6\x9c\x88%d", "%H\xe6\x99\x82%M", '.', '/', ':', "YMD"},
    {"LetterSeparatorIgnored", ".", "%dx%mx%Y", "%Hh%M", '.', '/', ':', "DMY"},
    {"IncompleteDateKeepsDefaultOrder", ".", "%d.%m", "%H:%M", '.', '.', ':', "MDY"},
    {"Empty", "", "", "", '.', '/', ':', "MDY"},
    {"PercentLiteralIsASeparator", ".", "%d%%%m%%%Y", "%H%%%M", '.', '%', '%', "DMY"},
};

class FromLocaleStringsTest : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(FromLocaleStringsTest, ReadsSeparatorsAndOrder) {
  const LocaleCase& c = GetParam();
  RegionalSettings s = RegionalSettings::FromLocaleStrings(c.radix, c.date_format, c.time_format);
  EXPECT_EQ(s.decimal_separator, c.decimal_separator);
  EXPECT_EQ(s.date_separator, c.date_separator);
  EXPECT_EQ(s.time_separator, c.time_separator);
  EXPECT_EQ(s.date_order, c.date_order);
}

INSTANTIATE_TEST_SUITE_P(Locales, FromLocaleStringsTest, ::testing::ValuesIn(kLocaleCases), CaseName());

struct ProcessLocaleCase {
  const char* name;
  const char* locale;
  char decimal_separator;
  char date_separator;
  char time_separator;
  const char* date_order;
};

class FromProcessLocaleTest : public ::testing::TestWithParam<ProcessLocaleCase> {};

// scripts/ensure_locale.sh generates ru_RU.UTF-8 before the tests run.
TEST_P(FromProcessLocaleTest, ReadsTheLocaleOfTheProcess) {
  const ProcessLocaleCase& c = GetParam();
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  ASSERT_NE(std::setlocale(LC_ALL, c.locale), nullptr) << "locale " << c.locale << " is missing";
  RegionalSettings s = ProcessRegionalSettings();
  std::setlocale(LC_ALL, saved.c_str());

  EXPECT_EQ(s.decimal_separator, c.decimal_separator);
  EXPECT_EQ(s.date_separator, c.date_separator);
  EXPECT_EQ(s.time_separator, c.time_separator);
  EXPECT_EQ(s.date_order, c.date_order);
}

INSTANTIATE_TEST_SUITE_P(Locales, FromProcessLocaleTest,
                         ::testing::Values(ProcessLocaleCase{"C", "C", '.', '/', ':', "MDY"},
                                           ProcessLocaleCase{"Russian", "ru_RU.UTF-8", ',', '.', ':', "DMY"}),
                         CaseName());

}  // namespace

}  // namespace utimport
