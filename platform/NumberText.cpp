/*
 * Turns a whole text into a 32-bit integer or a double, or into nothing when a character is left
 * over. Both parsers first walk the text with skip helpers that return the next index, and only a
 * text of the right shape reaches from_chars, which computes the value. Blanks, an empty text and
 * values out of range give nothing.
 */
#include "platform/NumberText.h"

#include <charconv>
#include <string>
#include <system_error>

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
  // Also turns away an empty text and a lone sign, so text[0] below exists.
  if (digits == text.size() || SkipDigits(text, digits) != text.size()) return std::nullopt;
  // from_chars knows only the minus sign.
  const char* first = text.data() + (text[0] == '+' ? 1 : 0);
  const char* last = text.data() + text.size();
  std::int32_t value = 0;
  auto [end, ec] = std::from_chars(first, last, value);
  if (ec != std::errc() || end != last) return std::nullopt;
  return value;
}

std::optional<double> ParseDecimal(std::string_view text, char decimalSeparator) {
  // Checked by hand, then handed to from_chars with a '.' in place of the
  // separator: from_chars does not depend on the process locale, strtod does.
  std::string plain;
  std::size_t i = SkipSign(text, 0);
  const std::size_t intEnd = SkipDigits(text, i);
  std::size_t mantissaDigits = intEnd - i;
  std::size_t mantissaEnd = intEnd;
  if (intEnd < text.size() && text[intEnd] == decimalSeparator) {
    mantissaEnd = SkipDigits(text, intEnd + 1);
    mantissaDigits += mantissaEnd - intEnd - 1;
  }
  // Digits on both sides count together: with ',' as separator, "5," and ",5" pass, a lone ","
  // does not.
  if (mantissaDigits == 0) return std::nullopt;
  std::size_t end = mantissaEnd;
  if (end < text.size() && (text[end] == 'E' || text[end] == 'e')) {
    const std::size_t expDigits = SkipSign(text, end + 1);
    end = SkipDigits(text, expDigits);
    if (end == expDigits) return std::nullopt;
  }
  if (end != text.size()) return std::nullopt;

  plain.assign(text.substr(text[0] == '+' ? 1 : 0));
  // A dropped plus shifts the index by one: in "+12,5" intEnd is 3, but the comma stands at 2 in
  // "12,5".
  if (mantissaEnd != intEnd) plain[intEnd - (text[0] == '+' ? 1 : 0)] = '.';
  double value = 0;
  auto [last, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
  if (ec != std::errc() || last != plain.data() + plain.size()) return std::nullopt;
  return value;
}
