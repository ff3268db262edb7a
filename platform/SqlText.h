// SqlText: the two text operations on SQL statements that the importer needs.
// QuoteSQLString prepares a value to stand between single quotes; the caller
// adds the quotes. MaskColumnValue hides one column's value in a statement
// text before it is written to the event log (the PWD password of accounts).
#pragma once

#include <string>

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
// was set. An insert whose lists cannot be read is left as it is; assignments
// are masked wherever they stand.
std::string MaskColumnValue(const std::string& sql, const std::string& column,
                            const std::string& mask = "***");
