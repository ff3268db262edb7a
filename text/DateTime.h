// Moments of the local clock as calendar and clock fields, and the
// date-time pattern language of the event log, which builds both its file
// names and its entry prefixes with FormatDateTime. Plain text work: the
// clock itself is platform/Clock.h.
#pragma once

#include <ctime>
#include <string>

namespace utimport {

// A moment of the local clock, split into its calendar and clock fields.
// month 1..12, day 1..31, hour 0..23 (24-hour clock), millisecond 0..999.
struct LocalDateTime {
  int year = 0;
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
};

// Conversions to and from the C library's broken-down time (tm_isdst -1:
// let the library decide).
std::tm ToTm(const LocalDateTime& t);
LocalDateTime FromTm(const std::tm& tm, int millisecond);

// Formats t by pattern: YYYY is the four-digit year; MM, DD, HH, NN and SS
// are month, day, hour, minutes and seconds with two digits (leading zero).
// Text between double quotes is copied without the quotes (an unclosed quote
// runs to the end); ':' outside quotes becomes time_separator; every other
// character is copied unchanged. Letters are matched in upper case only.
std::string FormatDateTime(const std::string& pattern, const LocalDateTime& t, char time_separator);

}  // namespace utimport
