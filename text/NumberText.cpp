#include "text/NumberText.h"

#include <charconv>
#include <string>
#include <system_error>

namespace utimport {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::size_t SkipDigits(std::string_view text, std::size_t i) {
  while (i < text.size() && IsDigit(text[i])) ++i;
  return i;
}

std::size_t SkipSign(std::string_view text, std::size_t i) {
  return i < text.size() && (text[i] == '+' || text[i] == '-') ? i + 1 : i;
}

}  // namespace

std::optional<std::int32_t> ParseInteger(std::string_view text) {
  const std::size_t digits = SkipSign(text, 0);
  if (digits == text.size() || SkipDigits(text, digits) != text.size()) return std::nullopt;
  // from_chars knows only the minus sign.
  const char* first = text.data() + (text[0] == '+' ? 1 : 0);
  const char* last = text.data() + text.size();
  std::int32_t value = 0;
  auto [end, ec] = std::from_chars(first, last, value);
  if (ec != std::errc() || end != last) return std::nullopt;
  return value;
}

std::optional<double> ParseDecimal(std::string_view text, char decimal_separator) {
  // Checked by hand, then handed to from_chars with a '.' in place of the
  // separator: from_chars does not depend on the process locale, strtod does.
  std::string plain;
  std::size_t i = SkipSign(text, 0);
  const std::size_t int_end = SkipDigits(text, i);
  std::size_t mantissa_digits = int_end - i;
  std::size_t mantissa_end = int_end;
  if (int_end < text.size() && text[int_end] == decimal_separator) {
    mantissa_end = SkipDigits(text, int_end + 1);
    mantissa_digits += mantissa_end - int_end - 1;
  }
  if (mantissa_digits == 0) return std::nullopt;
  std::size_t end = mantissa_end;
  if (end < text.size() && (text[end] == 'E' || text[end] == 'e')) {
    const std::size_t exp_digits = SkipSign(text, end + 1);
    end = SkipDigits(text, exp_digits);
    if (end == exp_digits) return std::nullopt;
  }
  if (end != text.size()) return std::nullopt;

  plain.assign(text.substr(text[0] == '+' ? 1 : 0));
  if (mantissa_end != int_end) plain[int_end - (text[0] == '+' ? 1 : 0)] = '.';
  double value = 0;
  auto [last, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
  if (ec != std::errc() || last != plain.data() + plain.size()) return std::nullopt;
  return value;
}

}  // namespace utimport
