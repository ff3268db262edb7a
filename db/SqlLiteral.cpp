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
  const char quote = literal.front();
  const std::string_view inner = literal.substr(1, literal.size() - 2);
  std::string value;
  value.reserve(inner.size());
  for (std::size_t i = 0; i < inner.size(); ++i) {
    value += inner[i];
    if (inner[i] == quote) ++i;  // the second of a doubled quote
  }
  return value;
}

}  // namespace utimport
