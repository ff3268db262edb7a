// Regional settings: the separators and date order by which numbers, dates
// and times are written for people, and how they are read from a locale's
// own strings. A plain value object, so code under test is handed one built
// directly; the machine's settings come from platform/LocaleSettings.h.
#pragma once

#include <string>
#include <string_view>

namespace utimport {

struct RegionalSettings {
  char decimal_separator = '.';
  char date_separator = '/';
  char time_separator = ':';
  // The order of day, month and year in a date: "DMY", "MDY" or "YMD".
  std::string date_order = "MDY";

  // From the locale's own strings: the radix character (RADIXCHAR) and the
  // strftime formats of a date (D_FMT) and of a time (T_FMT). Whatever cannot
  // be read from them keeps its default above: a radix that is not a single
  // byte, a date format that lacks one of day, month and year, a separator
  // that is a letter, a digit or a byte outside ASCII.
  static RegionalSettings FromLocaleStrings(std::string_view radix, std::string_view date_format,
                                            std::string_view time_format);

  // From the Windows locale's own strings: the decimal separator
  // (LOCALE_SDECIMAL), the short date picture such as "dd.MM.yyyy"
  // (LOCALE_SSHORTDATE), whose order of d, M and y gives the date order and
  // whose first separator the date separator, and the time separator
  // (LOCALE_STIME). Whatever cannot be read keeps its default, by the rules
  // of FromLocaleStrings.
  static RegionalSettings FromLocaleInfo(std::string_view decimal_separator, std::string_view short_date_format,
                                         std::string_view time_separator);
};

}  // namespace utimport
