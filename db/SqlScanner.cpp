#include "db/SqlScanner.h"

#include <array>

namespace utimport {

namespace {

// The characters that may begin a token other than text: the scan of a run
// of text stops only at these.
constexpr std::array<bool, 256> MayBeginToken() {
  std::array<bool, 256> may{};
  for (const unsigned char c : {'\'', '"', '-', '/', ':', '?'}) may[c] = true;
  return may;
}

constexpr std::array<bool, 256> kMayBeginToken = MayBeginToken();

// Just past the literal whose quote is at open, a doubled quote being part
// of it; closed tells whether its closing quote was found. The literals of
// templates are short: a plain loop reads them faster than a search.
std::size_t LiteralEnd(std::string_view sql, std::size_t open, bool& closed) {
  const char quote = sql[open];
  const std::size_t size = sql.size();
  for (std::size_t pos = open + 1; pos < size; ++pos) {
    if (sql[pos] != quote) continue;
    if (pos + 1 < size && sql[pos + 1] == quote) {
      ++pos;
      continue;
    }
    closed = true;
    return pos + 1;
  }
  closed = false;
  return size;
}

// The kind of the token that begins at pos.
inline SqlToken::Kind KindAt(std::string_view sql, std::size_t pos) {
  const char c = sql[pos];
  const char next = pos + 1 < sql.size() ? sql[pos + 1] : '\0';
  if (c == '\'' || c == '"') return SqlToken::Kind::kLiteral;
  if ((c == '-' && next == '-') || (c == '/' && next == '*')) return SqlToken::Kind::kComment;
  if (c == ':' && IsNameChar(next)) return SqlToken::Kind::kParameter;
  if (c == '?') return SqlToken::Kind::kPlace;
  return SqlToken::Kind::kText;
}

}  // namespace

bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$';
}

bool SqlScanner::Next(SqlToken& token) {
  // Worked out in locals and stored once: a store through `token` could
  // otherwise be taken to change sql_ and make every step read it again.
  const std::string_view sql = sql_;
  const std::size_t size = sql.size();
  const std::size_t begin = pos_;
  if (begin >= size) return false;
  const SqlToken::Kind kind = KindAt(sql, begin);
  std::size_t end = begin + 1;
  bool closed = true;
  switch (kind) {
    case SqlToken::Kind::kLiteral:
      end = LiteralEnd(sql, begin, closed);
      break;
    case SqlToken::Kind::kComment:
      if (sql[begin] == '-') {
        const std::size_t line_end = sql.find('\n', begin + 2);
        end = line_end == std::string_view::npos ? size : line_end + 1;
      } else {
        const std::size_t close = sql.find("*/", begin + 2);
        closed = close != std::string_view::npos;
        end = closed ? close + 2 : size;
      }
      break;
    case SqlToken::Kind::kParameter:
      while (end < size && IsNameChar(sql[end])) ++end;
      break;
    case SqlToken::Kind::kPlace:
      break;
    case SqlToken::Kind::kText:
      while (end < size &&
             (!kMayBeginToken[static_cast<unsigned char>(sql[end])] || KindAt(sql, end) == SqlToken::Kind::kText))
        ++end;
      break;
  }
  token = SqlToken{kind, begin, end, closed};
  pos_ = end;
  return true;
}

}  // namespace utimport
