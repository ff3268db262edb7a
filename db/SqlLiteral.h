// SqlLiteral: where a quoted literal of a statement text ends, and what it
// holds. Dialect 1 takes text between single or between double quotes as a
// string; inside, two quotes in a row stand for one. The one scanner of
// literals behind the statement templates (NamedParams), the masking of a
// password (SqlText) and the assignment lists of import 3 (AssignmentList).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace utimport {

// The position just past the literal that opens at text[open] (its quote
// character), a doubled quote being part of it; npos when the text ends
// before the literal is closed.
std::size_t QuotedLiteralEnd(std::string_view text, std::size_t open);

// The text between the quotes of a closed literal (as QuotedLiteralEnd
// delimits it), each doubled quote made single: the value the server reads.
std::string QuotedLiteralValue(std::string_view literal);

// text with each pair of quote characters made one; a lone quote (the end
// of a literal left open) stays as it is.
std::string UndoubleQuotes(std::string_view text, char quote);

}  // namespace utimport
