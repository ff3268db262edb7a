#include "db/NamedParams.h"

#include "db/SqlScanner.h"
#include "db/SqlStatement.h"
#include "text/Cp1251.h"

namespace utimport {

namespace {

// Reads sql; `places` are the positions of the values' "?" (none for a
// text). Returns false when a "?" is not at the next place, or a place is
// passed inside quotes or a comment.
bool Parse(const std::string& sql, const std::vector<SqlStatement::Slot>& places, ParsedStatement& parsed) {
  parsed.slots.clear();
  std::string& out = parsed.text;
  out.clear();
  out.reserve(sql.size());
  std::size_t next = 0;
  SqlScanner scanner(sql);
  for (SqlToken token; scanner.Next(token);) {
    if (token.kind == SqlToken::Kind::kParameter) {
      std::string name = sql.substr(token.begin + 1, token.end - token.begin - 1);
      std::string upper = UpperCase(name);
      parsed.slots.push_back({StatementSlot::Kind::kNamed, std::move(name), std::move(upper), 0});
      out += '?';
    } else if (token.kind == SqlToken::Kind::kPlace && !places.empty()) {
      if (next >= places.size() || places[next].place != token.begin) return false;
      parsed.slots.push_back({StatementSlot::Kind::kValue, {}, {}, next++});
      out += '?';
    } else {
      // A "?" of a text's own goes as it is: nobody's value.
      out.append(sql, token.begin, token.end - token.begin);
    }
    // A place swallowed by a literal or a comment.
    if (next < places.size() && places[next].place < token.end) return false;
  }
  return next == places.size();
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

}  // namespace utimport
