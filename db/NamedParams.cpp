#include "db/NamedParams.h"

#include <cctype>
#include <string_view>

#include "db/SqlStatement.h"

namespace utimport {

namespace {

bool IsNameChar(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return std::isalnum(u) || c == '_' || c == '$';
}

// The position just past the literal that opens at sql[open] (its quote
// character), a doubled quote being part of it; npos when the text ends
// before the literal is closed. Dialect 1 takes single and double quotes
// alike for a string.
std::size_t LiteralEnd(const std::string& sql, std::size_t open) {
  const char quote = sql[open];
  std::size_t pos = open + 1;
  while (pos < sql.size()) {
    const std::size_t next = sql.find(quote, pos);
    if (next == std::string::npos) break;
    if (next + 1 < sql.size() && sql[next + 1] == quote) {
      pos = next + 2;
      continue;
    }
    return next + 1;
  }
  return std::string::npos;
}

std::size_t CommentEnd(const std::string& sql, std::size_t i, const std::string& end) {
  std::size_t stop = sql.find(end, i);
  return stop == std::string::npos ? sql.size() : stop + end.size();
}

// Whether a scan must look closer at c: a quote, the start of a comment or
// a parameter, or a value's place. Everything else is copied through in
// runs.
bool MayStartToken(char c) {
  switch (c) {
    case '\'':
    case '"':
    case '-':
    case '/':
    case ':':
    case '?':
      return true;
    default:
      return false;
  }
}

// Scans sql; `places` are the positions of the values' "?" (none for a
// text). Returns false when a "?" is not at the next place, or a place is
// passed inside quotes or a comment.
bool Parse(const std::string& sql, const std::vector<SqlStatement::Slot>& places, ParsedStatement& parsed) {
  parsed.slots.clear();
  std::string& out = parsed.text;
  out.clear();
  out.reserve(sql.size());
  std::size_t next = 0;
  std::size_t i = 0;
  while (i < sql.size()) {
    const char c = sql[i];
    std::size_t end = i + 1;
    if (c == '\'' || c == '"') {
      end = LiteralEnd(sql, i);
      if (end == std::string::npos) end = sql.size();
      out.append(sql, i, end - i);
    } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
      end = CommentEnd(sql, i, "\n");
      out.append(sql, i, end - i);
    } else if (c == '/' && i + 1 < sql.size() && sql[i + 1] == '*') {
      end = CommentEnd(sql, i, "*/");
      out.append(sql, i, end - i);
    } else if (c == ':' && i + 1 < sql.size() && IsNameChar(sql[i + 1])) {
      end = i + 1;
      while (end < sql.size() && IsNameChar(sql[end])) ++end;
      parsed.slots.push_back({StatementSlot::Kind::kNamed, sql.substr(i + 1, end - i - 1), 0});
      out += '?';
    } else if (c == '?' && !places.empty()) {
      if (next >= places.size() || places[next].place != i) return false;
      parsed.slots.push_back({StatementSlot::Kind::kValue, {}, next++});
      out += '?';
    } else {
      while (end < sql.size() && !MayStartToken(sql[end])) ++end;
      out.append(sql, i, end - i);
    }
    // A place swallowed by a literal or a comment.
    if (next < places.size() && places[next].place < end && places[next].place != i) return false;
    i = end;
  }
  return next == places.size();
}

// Whether the value, written out at its place, stays a token of its own:
// digits that would continue a name, a number, a parameter or a comment, a
// text beside a quote of its kind that would join it to the next literal, a
// null that would be part of a name do not.
bool StandsAlone(const std::string& tmpl, const SqlStatement::Slot& slot) {
  const char before = slot.place > 0 ? tmpl[slot.place - 1] : ' ';
  const char after = slot.place + 1 < tmpl.size() ? tmpl[slot.place + 1] : ' ';
  const auto word = [](char c) { return IsNameChar(c) || static_cast<unsigned char>(c) >= 128; };
  // Two values side by side would read as one: digits run together, two
  // texts are one with a doubled quote inside.
  if (before == '?' || after == '?') return false;
  const SqlValue& v = slot.value;
  switch (v.kind) {
    case SqlValue::Kind::kWholeNumber:
      // "5where" reads as 5 and where, as "5and" does; an exponent would not.
      return !word(before) && before != '.' && before != ':' && !(before == '-' && v.number < 0) &&
             !std::isdigit(static_cast<unsigned char>(after)) && after != '.' && after != 'e' && after != 'E';
    case SqlValue::Kind::kText:
      // A name before a quote makes an introducer or a hexadecimal text.
      return !word(before) && before != v.quote && after != v.quote;
    case SqlValue::Kind::kNull:
      return !word(before) && !word(after);
  }
  return false;
}

}  // namespace

void ParseNamedParams(const std::string& sql, ParsedStatement& into) { Parse(sql, {}, into); }

ParsedStatement ParseNamedParams(const std::string& sql) {
  ParsedStatement parsed;
  ParseNamedParams(sql, parsed);
  return parsed;
}

bool ParseTemplate(const SqlStatement& statement, ParsedStatement& into) {
  return Parse(statement.Template(), statement.Slots(), into);
}

bool ValuesStandAlone(const SqlStatement& statement) {
  for (const SqlStatement::Slot& slot : statement.Slots())
    if (!StandsAlone(statement.Template(), slot)) return false;
  return true;
}

}  // namespace utimport
