// SqlText: the text operations on SQL statements that the importer needs.
// QuoteSQLString prepares a value to stand between single quotes; the caller
// adds the quotes. MaskColumnValue hides one column's value in a statement
// text before it is written to the event log (the PWD password of accounts),
// and MaskColumnValueInText hides it in the database's error about it.
#pragma once

#include <string>

namespace utimport {

// The text, trimmed of every character of code 0..32 at both ends when `trim`
// is set, with every single quote doubled exactly once.
std::string QuoteSQLString(const std::string& text, bool trim);

// `sql` with the value that it carries for `column` replaced by `mask`, in
// both statement shapes the importers build:
//   insert into T(A,PWD,B) values('x','se''cret',null)  -> values('x',***,null)
//   update T set A='x',PWD='se''cret' where (...)       -> PWD=***
// The column is matched without regard to letter case, as a whole identifier
// (OLDPWD is not PWD), outside quoted literals. Every occurrence is masked;
// NULL and numbers are masked too, so the log does not tell whether a value
// was set. An assignment's value runs to the next comma, closing parenthesis
// or WHERE/AND/OR outside its own parentheses. An insert that names the
// column but whose lists cannot be matched up has its whole values list (or
// all that follows its column list) masked instead.
std::string MaskColumnValue(const std::string& sql, const std::string& column,
                            const std::string& mask = "***");

// `text` (a database error raised by `sql`, which may quote the value, e.g.
// in a key violation or a conversion error) with every occurrence of a
// quoted literal that MaskColumnValue would hide in `sql` replaced by
// `mask`, both as written in the statement and as the server reads it
// ('se''cret' and se'cret). Plain substrings: a short value masks all its
// occurrences, whatever they belong to.
std::string MaskColumnValueInText(const std::string& text, const std::string& sql,
                                  const std::string& column, const std::string& mask = "***");

}  // namespace utimport
