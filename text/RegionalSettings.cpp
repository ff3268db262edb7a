#include "text/RegionalSettings.h"

#include <cctype>
#include <optional>
#include <vector>

namespace utimport {

namespace {

// One piece of a strftime format: a conversion such as %d (kind is its
// letter) or a literal byte (kind is 0).
struct FormatPiece {
  char kind;
  char literal;
};

// The composite conversions that locales use in D_FMT and T_FMT, spelt out.
std::string_view Expansion(char conversion) {
  switch (conversion) {
    case 'D':
      return "%m/%d/%y";
    case 'F':
      return "%Y-%m-%d";
    case 'T':
      return "%H:%M:%S";
    case 'R':
      return "%H:%M";
    case 'r':
      return "%I:%M:%S %p";
    default:
      return {};
  }
}

bool IsFlagOrWidth(char c) {
  return c == '-' || c == '_' || c == '0' || c == '^' || c == '#' || (c >= '1' && c <= '9');
}

// Splits a strftime format into conversions and literal bytes. Flags, field
// widths and the E/O modifiers are skipped; "%%" is the literal '%'.
std::vector<FormatPiece> SplitFormat(std::string_view format) {
  std::vector<FormatPiece> pieces;
  size_t i = 0;
  while (i < format.size()) {
    if (format[i] != '%') {
      pieces.push_back({0, format[i++]});
      continue;
    }
    ++i;
    while (i < format.size() && IsFlagOrWidth(format[i])) ++i;
    if (i < format.size() && (format[i] == 'E' || format[i] == 'O')) ++i;
    if (i >= format.size()) break;
    char conversion = format[i++];
    std::string_view expansion = Expansion(conversion);
    if (conversion == '%') {
      pieces.push_back({0, '%'});
    } else if (!expansion.empty()) {
      for (const FormatPiece& p : SplitFormat(expansion)) pieces.push_back(p);
    } else {
      pieces.push_back({conversion, 0});
    }
  }
  return pieces;
}

// Letters and digits would be read as part of a value, and bytes outside
// ASCII belong to a multi-byte character: neither can serve as a separator.
bool IsUsableSeparator(char c) { return c >= 0x20 && c <= 0x7E && !std::isalnum(static_cast<unsigned char>(c)); }

// D, M or Y for a conversion that writes day, month or year; 0 otherwise.
char DatePart(char conversion) {
  switch (conversion) {
    case 'd':
    case 'e':
      return 'D';
    case 'm':
    case 'b':
    case 'B':
    case 'h':
      return 'M';
    case 'y':
    case 'Y':
    case 'C':
    case 'G':
    case 'g':
      return 'Y';
    default:
      return 0;
  }
}

bool IsHourConversion(char conversion) {
  return conversion == 'H' || conversion == 'I' || conversion == 'k' || conversion == 'l';
}

// The first literal byte after the first piece that `starts` accepts, taken
// only when it comes before the next conversion accepted by `ends`.
template <typename Starts, typename Ends>
std::optional<char> SeparatorAfter(const std::vector<FormatPiece>& pieces, Starts starts, Ends ends) {
  size_t i = 0;
  while (i < pieces.size() && !(pieces[i].kind != 0 && starts(pieces[i].kind))) ++i;
  for (++i; i < pieces.size(); ++i) {
    if (pieces[i].kind == 0) {
      if (IsUsableSeparator(pieces[i].literal)) return pieces[i].literal;
      return std::nullopt;
    }
    if (ends(pieces[i].kind)) return std::nullopt;
  }
  return std::nullopt;
}

// "DMY", "MDY", "YMD"... when day, month and year all appear, else nothing.
std::optional<std::string> DateOrder(const std::vector<FormatPiece>& pieces) {
  std::string order;
  for (const FormatPiece& p : pieces) {
    char part = p.kind ? DatePart(p.kind) : 0;
    if (part && order.find(part) == std::string::npos) order += part;
  }
  if (order.size() != 3) return std::nullopt;
  return order;
}

// A Windows date picture ("dd.MM.yyyy", "M/d/yy", "yyyy-MM-dd 'г.'") in
// the pieces of a strftime format: a run of d, M or y becomes %d, %m or %Y;
// day names (ddd, dddd) and the era (g, gg) become conversions that are no
// date part; text in single quotes and every other byte are literals.
std::vector<FormatPiece> SplitDatePicture(std::string_view picture) {
  std::vector<FormatPiece> pieces;
  size_t i = 0;
  while (i < picture.size()) {
    const char c = picture[i];
    if (c == '\'') {
      size_t close = picture.find('\'', i + 1);
      if (close == std::string_view::npos) close = picture.size();
      for (size_t k = i + 1; k < close; ++k) pieces.push_back({0, picture[k]});
      i = close + 1;
      continue;
    }
    if (c != 'd' && c != 'M' && c != 'y' && c != 'g') {
      pieces.push_back({0, c});
      ++i;
      continue;
    }
    size_t run = 1;
    while (i + run < picture.size() && picture[i + run] == c) ++run;
    i += run;
    if (c == 'd') pieces.push_back({run <= 2 ? 'd' : 'a', 0});
    if (c == 'M') pieces.push_back({'m', 0});
    if (c == 'y') pieces.push_back({'Y', 0});
    if (c == 'g') pieces.push_back({'z', 0});  // the era: neither day, month nor year
  }
  return pieces;
}

// Day, month and year, and the separator after the first of them.
void ReadDatePieces(const std::vector<FormatPiece>& date, RegionalSettings& s) {
  if (auto order = DateOrder(date)) s.date_order = *order;
  auto is_date_part = [](char k) { return DatePart(k) != 0; };
  if (auto sep = SeparatorAfter(date, is_date_part, is_date_part)) s.date_separator = *sep;
}

}  // namespace

RegionalSettings RegionalSettings::FromLocaleInfo(std::string_view decimal_separator,
                                                  std::string_view short_date_format, std::string_view time_separator) {
  RegionalSettings s;
  if (decimal_separator.size() == 1) s.decimal_separator = decimal_separator[0];
  ReadDatePieces(SplitDatePicture(short_date_format), s);
  if (time_separator.size() == 1 && IsUsableSeparator(time_separator[0])) {
    s.time_separator = time_separator[0];
  }
  return s;
}

RegionalSettings RegionalSettings::FromLocaleStrings(std::string_view radix, std::string_view date_format,
                                                     std::string_view time_format) {
  RegionalSettings s;
  if (radix.size() == 1) s.decimal_separator = radix[0];

  ReadDatePieces(SplitFormat(date_format), s);

  std::vector<FormatPiece> time = SplitFormat(time_format);
  auto is_minute = [](char k) { return k == 'M'; };
  if (auto sep = SeparatorAfter(time, IsHourConversion, is_minute)) s.time_separator = *sep;
  return s;
}

}  // namespace utimport
