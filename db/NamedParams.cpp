#include "db/NamedParams.h"

#include <cctype>
#include <string_view>

#include "db/SqlLiteral.h"

namespace utimport {

namespace {

bool IsNameChar(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return std::isalnum(u) || c == '_' || c == '$';
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The end of the quoted literal that starts at sql[i] (its opening quote);
// npos when it is left open. `value` gets what the literal holds.
size_t QuotedEnd(const std::string& sql, size_t i, std::string& value) {
  const size_t end = QuotedLiteralEnd(sql, i);
  if (end != std::string::npos) value = QuotedLiteralValue(std::string_view(sql).substr(i, end - i));
  return end;
}

// Whether a scan must look closer at c: a quote, the start of a comment or
// a parameter, or (when literals are taken) a number. Everything else is
// copied through in runs.
bool MayStartToken(char c, bool literals) {
  switch (c) {
    case '\'':
    case '"':
    case '-':
    case '/':
    case ':':
      return true;
    default:
      return literals && IsDigit(c);
  }
}

size_t CommentEnd(const std::string& sql, size_t i, const std::string& end) {
  size_t stop = sql.find(end, i);
  return stop == std::string::npos ? sql.size() : stop + end.size();
}

// The end of the number literal starting at sql[i] (a digit, or the '-' in
// front of one); npos when the digits there are no literal of their own.
size_t NumberEnd(const std::string& sql, size_t i) {
  size_t start = sql[i] == '-' ? i + 1 : i;
  if (start >= sql.size() || !IsDigit(sql[start])) return std::string::npos;
  if (sql[i] == '-') {
    // A sign only after an operator or an opening bracket: a-1 subtracts.
    size_t before = i;
    while (before > 0 && (sql[before - 1] == ' ' || sql[before - 1] == '\t')) --before;
    if (before > 0 && std::string_view("=(,<>").find(sql[before - 1]) == std::string_view::npos) {
      return std::string::npos;
    }
  } else if (i > 0 && (IsNameChar(sql[i - 1]) || sql[i - 1] == '.')) {
    return std::string::npos;
  }
  size_t end = start;
  while (end < sql.size() && IsDigit(sql[end])) ++end;
  if (end < sql.size() && (IsNameChar(sql[end]) || sql[end] == '.')) return std::string::npos;
  return end;
}

void Parse(const std::string& sql, bool literals, ParsedStatement& parsed) {
  parsed.slots.clear();
  std::string& out = parsed.text;
  out.clear();
  out.reserve(sql.size());
  size_t i = 0;
  while (i < sql.size()) {
    const char c = sql[i];
    if (c == '\'' || c == '"') {
      std::string value;
      const size_t end = QuotedEnd(sql, i, value);
      if (end == std::string::npos) {
        out.append(sql, i, std::string::npos);
        break;
      }
      if (literals) {
        parsed.slots.push_back({StatementSlot::Kind::kText, std::move(value)});
        out += '?';
      } else {
        out.append(sql, i, end - i);
      }
      i = end;
    } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
      const size_t end = CommentEnd(sql, i, "\n");
      out.append(sql, i, end - i);
      i = end;
    } else if (c == '/' && i + 1 < sql.size() && sql[i + 1] == '*') {
      const size_t end = CommentEnd(sql, i, "*/");
      out.append(sql, i, end - i);
      i = end;
    } else if (c == ':' && i + 1 < sql.size() && IsNameChar(sql[i + 1])) {
      size_t start = ++i;
      while (i < sql.size() && IsNameChar(sql[i])) ++i;
      parsed.slots.push_back({StatementSlot::Kind::kNamed, sql.substr(start, i - start)});
      out += '?';
    } else if (literals && (IsDigit(c) || c == '-') && NumberEnd(sql, i) != std::string::npos) {
      const size_t end = NumberEnd(sql, i);
      parsed.slots.push_back({StatementSlot::Kind::kNumber, sql.substr(i, end - i)});
      out += '?';
      i = end;
    } else {
      size_t end = i + 1;
      while (end < sql.size() && !MayStartToken(sql[end], literals)) ++end;
      out.append(sql, i, end - i);
      i = end;
    }
  }
}

}  // namespace

bool ParsedStatement::HasLiterals() const {
  for (const StatementSlot& slot : slots)
    if (slot.kind != StatementSlot::Kind::kNamed) return true;
  return false;
}

ParsedStatement ParseNamedParams(const std::string& sql) {
  ParsedStatement parsed;
  Parse(sql, false, parsed);
  return parsed;
}

ParsedStatement ParseStatementTemplate(const std::string& sql) {
  ParsedStatement parsed;
  Parse(sql, true, parsed);
  return parsed;
}

void ParseNamedParams(const std::string& sql, ParsedStatement& into) { Parse(sql, false, into); }

void ParseStatementTemplate(const std::string& sql, ParsedStatement& into) { Parse(sql, true, into); }

}  // namespace utimport
