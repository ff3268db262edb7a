// NamedParams: a statement read for its parameters (SqlScanner.h). The
// server gets "?" for each parameter; the names of the ":name" parameters
// are kept in the order of their places. Text in single quotes, text in
// double quotes (a string literal in dialect 1) and comments are skipped, so
// a value such as 'note:abc' stays a value.
//
// A statement's template (SqlStatement.h) has a "?" of its own for each of
// its values; they become slots as well, so that the values can travel as
// parameters of the template (LiteralParams.h). A template is read once,
// when it is first prepared, and the reading is kept with the prepared
// statement (Statement.h).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace utimport {

class SqlStatement;

struct StatementSlot {
  enum class Kind { kNamed, kValue };
  Kind kind = Kind::kNamed;
  std::string name;        // kNamed: the parameter's name, as written
  std::string upper_name;  // kNamed: the name upper-cased, by which it is matched
  std::size_t value = 0;   // kValue: the index of the statement's value
};

struct ParsedStatement {
  std::string text;                  // the SQL with "?" in place of each slot
  std::vector<StatementSlot> slots;  // one per "?", in order of place
};

// Only the ":name" parameters become "?". The statement's storage is reused
// from one statement to the next.
void ParseNamedParams(const std::string& sql, ParsedStatement& into);
ParsedStatement ParseNamedParams(const std::string& sql);

// The template of `statement` with its ":name" parameters made "?" and each
// value's "?" a slot. False when the template does not read as the text
// does: a value's place falls inside quotes or a comment of the template's
// own text (a field name with a quote in it), or the template has a "?" of
// its own. It depends on the template alone.
bool ParseTemplate(const SqlStatement& statement, ParsedStatement& into);

}  // namespace utimport
