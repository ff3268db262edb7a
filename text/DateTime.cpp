#include "text/DateTime.h"

#include <ctime>
#include <string_view>

namespace utimport {

namespace {

// Appends value with at least `width` digits, padded with leading zeros.
void AppendPadded(std::string& out, int value, size_t width) {
  std::string digits = std::to_string(value);
  if (digits.size() < width) out.append(width - digits.size(), '0');
  out += digits;
}

struct Field {
  std::string_view token;
  int LocalDateTime::*value;
  size_t width;
};

// YYYY comes before anything that could match a prefix of it; the two-letter
// tokens do not overlap, so their order does not matter.
constexpr Field kFields[] = {
    {"YYYY", &LocalDateTime::year, 4}, {"MM", &LocalDateTime::month, 2},  {"DD", &LocalDateTime::day, 2},
    {"HH", &LocalDateTime::hour, 2},   {"NN", &LocalDateTime::minute, 2}, {"SS", &LocalDateTime::second, 2},
};

// The field whose token starts at pattern[pos], or nullptr.
const Field* FieldAt(std::string_view pattern, size_t pos) {
  for (const Field& f : kFields) {
    if (pattern.substr(pos, f.token.size()) == f.token) return &f;
  }
  return nullptr;
}

}  // namespace

std::tm ToTm(const LocalDateTime& t) {
  std::tm tm{};
  tm.tm_year = t.year - 1900;
  tm.tm_mon = t.month - 1;
  tm.tm_mday = t.day;
  tm.tm_hour = t.hour;
  tm.tm_min = t.minute;
  tm.tm_sec = t.second;
  tm.tm_isdst = -1;
  return tm;
}

LocalDateTime FromTm(const std::tm& tm, int millisecond) {
  return LocalDateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, millisecond};
}

std::string FormatDateTime(const std::string& pattern, const LocalDateTime& t, char time_separator) {
  std::string out;
  out.reserve(pattern.size() + 8);
  size_t i = 0;
  while (i < pattern.size()) {
    char c = pattern[i];
    if (c == '"') {
      size_t close = pattern.find('"', i + 1);
      if (close == std::string::npos) close = pattern.size();
      out.append(pattern, i + 1, close - i - 1);
      i = close + 1;
    } else if (const Field* f = FieldAt(pattern, i)) {
      AppendPadded(out, t.*(f->value), f->width);
      i += f->token.size();
    } else {
      out += (c == ':') ? time_separator : c;
      ++i;
    }
  }
  return out;
}

}  // namespace utimport
