#include "db/NamedParams.h"

#include <cctype>
#include <string_view>

namespace {

bool IsNameChar(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return std::isalnum(u) || c == '_' || c == '$';
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The end of the quoted literal that starts at sql[i] (its opening quote), a
// doubled quote being part of it; npos when it is left open. `value` gets
// the text between the quotes with each doubled quote made single.
size_t QuotedEnd(const std::string& sql, size_t i, std::string& value) {
  const char quote = sql[i++];
  while (i < sql.size()) {
    if (sql[i] == quote) {
      if (i + 1 < sql.size() && sql[i + 1] == quote) {
        value += quote;
        i += 2;
        continue;
      }
      return i + 1;
    }
    value += sql[i++];
  }
  return std::string::npos;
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

ParsedStatement Parse(const std::string& sql, bool literals) {
  ParsedStatement parsed;
  std::string& out = parsed.text;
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
        parsed.slots.push_back({StatementSlot::Kind::Text, std::move(value)});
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
      parsed.slots.push_back({StatementSlot::Kind::Named, sql.substr(start, i - start)});
      out += '?';
    } else if (literals && (IsDigit(c) || c == '-') && NumberEnd(sql, i) != std::string::npos) {
      const size_t end = NumberEnd(sql, i);
      parsed.slots.push_back({StatementSlot::Kind::Number, sql.substr(i, end - i)});
      out += '?';
      i = end;
    } else {
      out += c;
      ++i;
    }
  }
  return parsed;
}

}  // namespace

bool ParsedStatement::HasLiterals() const {
  for (const StatementSlot& slot : slots)
    if (slot.kind != StatementSlot::Kind::Named) return true;
  return false;
}

ParsedStatement ParseNamedParams(const std::string& sql) { return Parse(sql, false); }

ParsedStatement ParseStatementTemplate(const std::string& sql) { return Parse(sql, true); }
