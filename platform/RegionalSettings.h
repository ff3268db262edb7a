// Regional settings: the separators and date order by which numbers, dates
// and times are written for people. Read once from the process locale
// (main() calls setlocale(LC_ALL, "") first); a plain value object, so code
// under test is handed one built directly instead of the process-wide one.
#pragma once

#include <string>
#include <string_view>

struct RegionalSettings {
  char decimalSeparator = '.';
  char dateSeparator = '/';
  char timeSeparator = ':';
  // The order of day, month and year in a date: "DMY", "MDY" or "YMD".
  std::string dateOrder = "MDY";

  // From the current LC_NUMERIC and LC_TIME of the process.
  static RegionalSettings FromProcessLocale();

  // From the locale's own strings: the radix character (RADIXCHAR) and the
  // strftime formats of a date (D_FMT) and of a time (T_FMT). Whatever cannot
  // be read from them keeps its default above: a radix that is not a single
  // byte, a date format that lacks one of day, month and year, a separator
  // that is a letter, a digit or a byte outside ASCII.
  static RegionalSettings FromLocaleStrings(std::string_view radix,
                                            std::string_view dateFormat,
                                            std::string_view timeFormat);
};

// The settings of the process, read from its locale at the first call. The
// first call must come after setlocale(LC_ALL, ""), or the "C" locale's
// settings stay for the life of the process.
const RegionalSettings& CurrentRegionalSettings();
