#include "db/SqlLiteral.h"

namespace utimport {

std::size_t QuotedLiteralEnd(std::string_view text, std::size_t open) {
  const char quote = text[open];
  std::size_t pos = open + 1;
  while (pos < text.size()) {
    const std::size_t next = text.find(quote, pos);
    if (next == std::string_view::npos) break;
    if (next + 1 < text.size() && text[next + 1] == quote) {
      pos = next + 2;
      continue;
    }
    return next + 1;
  }
  return std::string_view::npos;
}

std::string QuotedLiteralValue(std::string_view literal) {
  return UndoubleQuotes(literal.substr(1, literal.size() - 2), literal.front());
}

std::string UndoubleQuotes(std::string_view text, char quote) {
  std::string value;
  value.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    value += text[i];
    if (text[i] == quote && i + 1 < text.size() && text[i + 1] == quote) ++i;
  }
  return value;
}

}  // namespace utimport
