#include "db/SqlText.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <string_view>
#include <vector>

#include "db/SqlLiteral.h"
#include "text/Cp1251.h"
#include "text/Trim.h"

namespace utimport {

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
  const std::size_t end = QuotedLiteralEnd(sql, begin);
  return end == std::string::npos ? sql.size() : end;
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

// Tokens [first, after) of the statement that hold one value of the column.
struct TokenRange {
  std::size_t first;
  std::size_t after;
};

// Finds where a statement carries values of one column. When a statement
// names the column but cannot be read, everything that may hold its value
// is taken: a log may show too little, never the password.
class ValueFinder {
 public:
  ValueFinder(const std::string& sql, const std::string& column)
      : sql_(sql), column_(UpperCase(column)), tokens_(Tokenize(sql)) {}

  std::vector<TokenRange> ValueRanges() {
    for (std::size_t i = 0; i < tokens_.size(); ++i) {
      if (IsWord(i, "INSERT")) TakeInsert(i);
      if (NamesColumn(i) && IsPunct(i + 1, '=')) TakeAssignment(i + 2);
    }
    return ranges_;
  }

  std::size_t Begin(std::size_t token) const { return tokens_[token].begin; }
  std::size_t End(std::size_t token) const { return tokens_[token].end; }
  bool IsLiteral(std::size_t token) const { return tokens_[token].kind == Kind::kLiteral; }

 private:
  bool IsWord(std::size_t i, const std::string& upper) const {
    return i < tokens_.size() && tokens_[i].kind == Kind::kWord && UpperCase(Text(i)) == upper;
  }
  bool IsPunct(std::size_t i, char c) const {
    return i < tokens_.size() && tokens_[i].kind == Kind::kPunct && sql_[tokens_[i].begin] == c;
  }
  std::string_view Text(std::size_t i) const {
    return std::string_view(sql_).substr(tokens_[i].begin, tokens_[i].end - tokens_[i].begin);
  }

  // The column as a bare name, or as "PWD": in dialect 1 that is a string and
  // the statement fails, but it fails with the value beside it.
  bool NamesColumn(std::size_t i) const {
    if (IsWord(i, column_)) return true;
    if (i >= tokens_.size() || !IsLiteral(i) || sql_[tokens_[i].begin] != '"') return false;
    const std::string_view text = Text(i);
    return text.size() >= 2 && text.back() == '"' && UpperCase(text.substr(1, text.size() - 2)) == column_;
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

  bool EndsAssignment(std::size_t i) const {
    return IsPunct(i, ',') || IsPunct(i, ')') || IsPunct(i, ';') || IsWord(i, "WHERE") ||
           IsWord(i, "AND") || IsWord(i, "OR") || IsWord(i, "RETURNING");
  }

  // The value runs to the next comma, closing parenthesis or keyword outside
  // its own parentheses, so that an expression ('a' || 'b', a function call)
  // is hidden whole.
  void TakeAssignment(std::size_t first) {
    std::size_t i = first;
    for (int depth = 0; i < tokens_.size(); ++i) {
      if (depth == 0 && EndsAssignment(i)) break;
      if (IsPunct(i, '(')) ++depth;
      if (IsPunct(i, ')')) --depth;
    }
    Add(first, i);
  }

  // insert into T ( columns ) values ( elements )
  void TakeInsert(std::size_t i) {
    const bool table_named = i + 2 < tokens_.size() && tokens_[i + 2].kind != Kind::kPunct;
    if (!IsWord(i + 1, "INTO") || !table_named || !IsPunct(i + 3, '(')) return;
    const std::size_t open = i + 3;
    const std::size_t close = CloseOf(open);
    bool named = false;
    for (std::size_t j = open + 1; j < close; ++j) named = named || NamesColumn(j);
    if (!named) return;
    std::vector<std::size_t> positions;
    const std::size_t count = ReadColumnList(open, close, positions);
    const std::size_t values = close + 2;
    const bool has_values = IsWord(close + 1, "VALUES") && IsPunct(values, '(');
    if (count > 0 && has_values && TakeElements(values, positions, count)) return;
    if (close >= tokens_.size()) {
      Add(open + 1, tokens_.size());
    } else if (has_values) {
      Add(values + 1, std::min(CloseOf(values), tokens_.size()));
    } else {
      Add(close + 1, tokens_.size());
    }
  }

  // The number of names in a plain list "A, B, C" between `open` and
  // `close`, with the positions where the column stands; 0 when the list is
  // anything else.
  std::size_t ReadColumnList(std::size_t open, std::size_t close, std::vector<std::size_t>& positions) const {
    if (close >= tokens_.size()) return 0;
    std::size_t n = 0;
    for (std::size_t j = open + 1;; j += 2, ++n) {
      if (j >= close || tokens_[j].kind != Kind::kWord) return 0;
      if (IsWord(j, column_)) positions.push_back(n);
      if (j + 1 == close) return n + 1;
      if (!IsPunct(j + 1, ',')) return 0;
    }
  }

  // The elements at `positions` of the list opened at `open`, split at
  // commas outside nested parentheses. False, taking nothing, unless the
  // list is closed and has exactly `count` elements, none of them empty.
  bool TakeElements(std::size_t open, const std::vector<std::size_t>& positions, std::size_t count) {
    const std::size_t close = CloseOf(open);
    if (close >= tokens_.size()) return false;
    std::vector<TokenRange> elements;
    std::size_t start = open + 1;
    int depth = 0;
    for (std::size_t i = open + 1; i <= close; ++i) {
      const bool boundary = i == close || (depth == 0 && IsPunct(i, ','));
      if (IsPunct(i, '(')) ++depth;
      if (IsPunct(i, ')')) --depth;
      if (!boundary) continue;
      if (i == start) return false;
      elements.push_back({start, i});
      start = i + 1;
    }
    if (elements.size() != count) return false;
    for (std::size_t p : positions) ranges_.push_back(elements[p]);
    return true;
  }

  void Add(std::size_t first, std::size_t after) {
    if (first < after) ranges_.push_back({first, after});
  }

  const std::string& sql_;
  const std::string column_;
  const std::vector<Token> tokens_;
  std::vector<TokenRange> ranges_;
};

struct Span {
  std::size_t begin;
  std::size_t end;
};

// The literal's text between its quotes, as written (quotes doubled) and as
// the server reads it (doubled quotes single); a literal left open runs to
// the end.
void AddLiteralForms(std::string_view literal, std::vector<std::string>& forms) {
  const char quote = literal.front();
  std::string_view inner = literal.substr(1);
  if (inner.size() >= 1 && inner.back() == quote) inner.remove_suffix(1);
  const std::string read = UndoubleQuotes(inner, quote);
  if (!inner.empty()) forms.emplace_back(inner);
  if (read.size() != inner.size()) forms.push_back(read);
}

// The length of the longest form that stands at `pos` in `text`; 0 when
// none does.
std::size_t LongestMatch(const std::string& text, std::size_t pos, const std::vector<std::string>& forms) {
  std::size_t longest = 0;
  for (const std::string& form : forms)
    if (form.size() > longest && text.compare(pos, form.size(), form) == 0) longest = form.size();
  return longest;
}

}  // namespace

std::string MaskColumnValue(const std::string& sql, const std::string& column,
                            const std::string& mask) {
  ValueFinder finder(sql, column);
  std::vector<Span> spans;
  for (const TokenRange& r : finder.ValueRanges())
    spans.push_back({finder.Begin(r.first), finder.End(r.after - 1)});
  std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.begin < b.begin; });
  std::string result;
  std::size_t copied = 0;
  for (const Span& span : spans) {
    if (span.begin < copied) {
      // Overlapping ranges (the same value reached by two shapes) share
      // one mask.
      copied = std::max(copied, span.end);
      continue;
    }
    result.append(sql, copied, span.begin - copied);
    result += mask;
    copied = span.end;
  }
  result.append(sql, copied, std::string::npos);
  return result;
}

std::string MaskColumnValueInText(const std::string& text, const std::string& sql,
                                  const std::string& column, const std::string& mask) {
  ValueFinder finder(sql, column);
  std::vector<std::string> forms;
  for (const TokenRange& r : finder.ValueRanges())
    for (std::size_t t = r.first; t < r.after; ++t)
      if (finder.IsLiteral(t))
        AddLiteralForms(std::string_view(sql).substr(finder.Begin(t), finder.End(t) - finder.Begin(t)), forms);
  if (forms.empty()) return text;
  std::string result;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t match = LongestMatch(text, pos, forms);
    if (match > 0) {
      result += mask;
      pos += match;
    } else {
      result += text[pos++];
    }
  }
  return result;
}

}  // namespace utimport
