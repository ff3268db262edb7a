// LiteralParams: which values of a statement may travel as parameters of its
// template. A value goes as a parameter only where that has exactly the
// effect of the literal that the statement's text shows in its place: the
// literal must be a token of its own there (ValuesStandAlone, asked of the
// statement before the server is), and the parameter that the server, having
// prepared the template, expects at its "?" must take it as the literal
// would be read (LiteralsFit). Otherwise the statement goes to the server as
// its text reads.
#pragma once

#include <vector>

#include "db/NamedParams.h"
#include "db/SqlDa.h"
#include "db/SqlStatement.h"

namespace utimport {

// Whether each value, written out in the text, stays a token of its own, as
// its "?" is in the template: not the digits of a number run into a name, a
// number or a comment beside them, nor a quoted text run into the quote
// next to it. It depends on the values too (a negative number after a
// minus), so it is asked for every statement.
bool ValuesStandAlone(const SqlStatement& statement);

// Whether the value can travel as a parameter of the shape the server
// described. A text goes to a text parameter it fits in, or to an integer
// parameter when it is a whole number that the parameter holds (a quoted
// account number for an integer column: converted the same either way); a
// whole number goes to a numeric parameter of scale 0 that holds it; NULL
// goes anywhere. Anything else (a text longer than the column it is compared
// with, which the server would refuse as a parameter but simply not match as
// a literal; a text that the server would convert otherwise in a comparison
// than in an assignment; a number beyond 32 bits, which dialect 1 reads as a
// decimal) stays in the statement text.
bool LiteralFits(const SqlValue& value, const InputShape& in);

// Whether every slot of the parsed template fits the parameter the server
// expects in its place; a named parameter always does.
bool LiteralsFit(const SqlStatement& statement, const std::vector<StatementSlot>& slots,
                 const std::vector<InputShape>& inputs);

}  // namespace utimport
