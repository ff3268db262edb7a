// Statement parameters. The server gets "?" for each parameter; the names of
// the ":name" parameters are kept in the order of their places. Text in
// single quotes, text in double quotes (a string literal in dialect 1) and
// comments are skipped, so a value such as 'note:abc' stays a value.
//
// A statement can also be made into a template: its literal values (quoted
// texts and whole numbers) become "?" as well and are kept as slots, so that
// statements that differ only in their values share one prepared template
// and the values travel as parameters, where they fit (LiteralParams.h).
#pragma once

#include <string>
#include <vector>

namespace utimport {

struct StatementSlot {
  enum class Kind { kNamed, kText, kNumber };
  Kind kind = Kind::kNamed;
  // kNamed: the parameter's name. kText: the literal's value, its quotes
  // removed and its doubled quotes made single. kNumber: the digits, with a
  // leading '-' when the literal is negative.
  std::string value;
};

struct ParsedStatement {
  std::string text;                 // the SQL with "?" in place of each slot
  std::vector<StatementSlot> slots;  // one per "?", in order of place
  bool HasLiterals() const;
};

// Only the ":name" parameters become "?".
ParsedStatement ParseNamedParams(const std::string& sql);

// The ":name" parameters and the literal values become "?". A number is a
// run of digits that stands alone: not part of a name, not followed by a
// letter, a digit or a decimal point; a '-' in front of it belongs to it
// when an operator or an opening bracket comes before (=-1, (-1, ,-1), not
// when it subtracts (a-1). A quote left open ends the scan of literals.
ParsedStatement ParseStatementTemplate(const std::string& sql);

// The same two into a statement of the caller's, whose storage is reused
// from one statement to the next.
void ParseNamedParams(const std::string& sql, ParsedStatement& into);
void ParseStatementTemplate(const std::string& sql, ParsedStatement& into);

}  // namespace utimport
