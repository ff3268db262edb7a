#include "platform/SqlText.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <vector>

#include "platform/Cp1251.h"
#include "platform/Trim.h"

std::string QuoteSQLString(const std::string& text, bool trim) {
  const std::string source = trim ? Trim(text) : text;
  std::string result;
  result.reserve(source.size() + 8);
  for (char c : source) {
    result += c;
    if (c == '\'') result += '\'';
  }
  return result;
}

namespace {

// A statement text as a list of tokens, so that quoted literals are never
// searched for names and lists can be walked element by element.
enum class Kind { kWord, kLiteral, kPunct };

struct Token {
  Kind kind;
  std::size_t begin;
  std::size_t end;  // one past the last character
};

// Windows-1251 letters (128..255) may appear in names, so they count as well.
bool IsWordChar(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return std::isalnum(u) || c == '_' || c == '$' || u >= 128;
}

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

// A literal in single or double quotes (dialect 1 takes both as strings); a
// doubled quote stays inside. An unclosed literal runs to the end of the text.
std::size_t LiteralEnd(const std::string& sql, std::size_t begin) {
  const char quote = sql[begin];
  std::size_t pos = begin + 1;
  while (pos < sql.size()) {
    if (sql[pos] != quote) {
      ++pos;
    } else if (pos + 1 < sql.size() && sql[pos + 1] == quote) {
      pos += 2;
    } else {
      return pos + 1;
    }
  }
  return sql.size();
}

// A number keeps its decimal point, so "-12.5" is the tokens "-" and "12.5".
std::size_t WordEnd(const std::string& sql, std::size_t begin) {
  const bool number = std::isdigit(static_cast<unsigned char>(sql[begin]));
  std::size_t pos = begin;
  while (pos < sql.size() && (IsWordChar(sql[pos]) || (number && sql[pos] == '.'))) ++pos;
  return pos;
}

std::vector<Token> Tokenize(const std::string& sql) {
  std::vector<Token> tokens;
  std::size_t pos = 0;
  while (pos < sql.size()) {
    const char c = sql[pos];
    if (IsBlank(c)) {
      ++pos;
      continue;
    }
    Token token{Kind::kPunct, pos, pos + 1};
    if (c == '\'' || c == '"') {
      token = {Kind::kLiteral, pos, LiteralEnd(sql, pos)};
    } else if (IsWordChar(c)) {
      token = {Kind::kWord, pos, WordEnd(sql, pos)};
    }
    tokens.push_back(token);
    pos = token.end;
  }
  return tokens;
}

struct Span {
  std::size_t begin;
  std::size_t end;
};

class Masker {
 public:
  Masker(const std::string& sql, const std::string& column)
      : sql_(sql), column_(UpperCase(column)), tokens_(Tokenize(sql)) {}

  std::vector<Span> ValueSpans() {
    for (std::size_t i = 0; i < tokens_.size(); ++i) {
      if (IsWord(i, "INSERT")) MaskInsert(i);
      if (IsWord(i, column_) && IsPunct(i + 1, '=')) MaskAssignment(i + 2);
    }
    return spans_;
  }

 private:
  bool IsWord(std::size_t i, const std::string& upper) const {
    return i < tokens_.size() && tokens_[i].kind == Kind::kWord &&
           UpperCase(Text(i)) == upper;
  }
  bool IsPunct(std::size_t i, char c) const {
    return i < tokens_.size() && tokens_[i].kind == Kind::kPunct && sql_[tokens_[i].begin] == c;
  }
  std::string_view Text(std::size_t i) const {
    return std::string_view(sql_).substr(tokens_[i].begin, tokens_[i].end - tokens_[i].begin);
  }

  // The index of the ")" that closes the "(" at `open`, or the number of
  // tokens when it is never closed.
  std::size_t CloseOf(std::size_t open) const {
    int depth = 0;
    for (std::size_t i = open; i < tokens_.size(); ++i) {
      if (IsPunct(i, '(')) ++depth;
      if (IsPunct(i, ')') && --depth == 0) return i;
    }
    return tokens_.size();
  }

  // One operand: an optional sign or ":", then a literal, a word (with the
  // arguments of a function call) or an expression in parentheses.
  void MaskAssignment(std::size_t first) {
    std::size_t i = first;
    if (IsPunct(i, '-') || IsPunct(i, '+') || IsPunct(i, ':')) ++i;
    if (i >= tokens_.size()) return;
    std::size_t after = i + 1;
    if (IsPunct(i, '(')) {
      after = std::min(CloseOf(i) + 1, tokens_.size());
    } else if (tokens_[i].kind == Kind::kPunct) {
      return;
    } else if (tokens_[i].kind == Kind::kWord && IsPunct(i + 1, '(')) {
      after = std::min(CloseOf(i + 1) + 1, tokens_.size());
    }
    Add(first, after);
  }

  // insert into T ( columns ) values ( elements )
  void MaskInsert(std::size_t i) {
    const bool tableNamed = i + 2 < tokens_.size() && tokens_[i + 2].kind != Kind::kPunct;
    if (!IsWord(i + 1, "INTO") || !tableNamed || !IsPunct(i + 3, '(')) return;
    std::size_t position = 0;
    bool found = false;
    std::size_t j = i + 4;
    for (std::size_t n = 0;; ++n, j += 2) {
      if (j >= tokens_.size() || tokens_[j].kind != Kind::kWord) return;
      if (!found && UpperCase(Text(j)) == column_) {
        position = n;
        found = true;
      }
      if (IsPunct(j + 1, ')')) break;
      if (!IsPunct(j + 1, ',')) return;
    }
    if (found && IsWord(j + 2, "VALUES") && IsPunct(j + 3, '(')) MaskElement(j + 3, position);
  }

  // The element at `position` of the list opened at `open`; elements are
  // split at commas outside nested parentheses.
  void MaskElement(std::size_t open, std::size_t position) {
    const std::size_t close = CloseOf(open);
    if (close >= tokens_.size()) return;
    std::size_t start = open + 1;
    std::size_t n = 0;
    int depth = 0;
    for (std::size_t i = open + 1; i <= close; ++i) {
      const bool boundary = i == close || (depth == 0 && IsPunct(i, ','));
      if (IsPunct(i, '(')) ++depth;
      if (IsPunct(i, ')')) --depth;
      if (!boundary) continue;
      if (n++ == position) {
        if (i > start) Add(start, i);
        return;
      }
      start = i + 1;
    }
  }

  void Add(std::size_t firstToken, std::size_t afterToken) {
    spans_.push_back({tokens_[firstToken].begin, tokens_[afterToken - 1].end});
  }

  const std::string& sql_;
  const std::string column_;
  const std::vector<Token> tokens_;
  std::vector<Span> spans_;
};

}  // namespace

std::string MaskColumnValue(const std::string& sql, const std::string& column,
                            const std::string& mask) {
  std::vector<Span> spans = Masker(sql, column).ValueSpans();
  std::sort(spans.begin(), spans.end(),
            [](const Span& a, const Span& b) { return a.begin < b.begin; });
  std::string result;
  std::size_t copied = 0;
  for (const Span& span : spans) {
    if (span.begin < copied) continue;  // the same value reached by both shapes
    result.append(sql, copied, span.begin - copied);
    result += mask;
    copied = span.end;
  }
  result.append(sql, copied, std::string::npos);
  return result;
}
