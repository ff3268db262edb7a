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
// of it; closed tells whether its closing quote was found.
std::size_t LiteralEnd(std::string_view sql, std::size_t open, bool& closed) {
  const char quote = sql[open];
  for (std::size_t pos = open + 1;;) {
    const std::size_t next = sql.find(quote, pos);
    if (next == std::string_view::npos) break;
    if (next + 1 < sql.size() && sql[next + 1] == quote) {
      pos = next + 2;
      continue;
    }
    closed = true;
    return next + 1;
  }
  closed = false;
  return sql.size();
}

// The kind of the token that begins at pos.
SqlToken::Kind KindAt(std::string_view sql, std::size_t pos) {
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
  const std::size_t size = sql_.size();
  if (pos_ >= size) return false;
  const std::size_t begin = pos_;
  token = SqlToken{KindAt(sql_, begin), begin, begin + 1, true};
  switch (token.kind) {
    case SqlToken::Kind::kLiteral:
      token.end = LiteralEnd(sql_, begin, token.closed);
      break;
    case SqlToken::Kind::kComment:
      if (sql_[begin] == '-') {
        const std::size_t line_end = sql_.find('\n', begin + 2);
        token.end = line_end == std::string_view::npos ? size : line_end + 1;
      } else {
        const std::size_t close = sql_.find("*/", begin + 2);
        token.closed = close != std::string_view::npos;
        token.end = token.closed ? close + 2 : size;
      }
      break;
    case SqlToken::Kind::kParameter:
      while (token.end < size && IsNameChar(sql_[token.end])) ++token.end;
      break;
    case SqlToken::Kind::kPlace:
      break;
    case SqlToken::Kind::kText:
      while (token.end < size && (!kMayBeginToken[static_cast<unsigned char>(sql_[token.end])] ||
                                  KindAt(sql_, token.end) == SqlToken::Kind::kText))
        ++token.end;
      break;
  }
  pos_ = token.end;
  return true;
}

}  // namespace utimport
