// LiteralParams: which literal values of a statement template may travel as
// parameters. ParseStatementTemplate (NamedParams.h) turns every quoted text
// and whole number into a slot; the server, preparing the template, says
// what it expects at each "?". A literal goes as a parameter only where that
// has exactly the effect of the literal in the statement text; otherwise the
// statement goes to the server as it was written.
#pragma once

#include <vector>

#include "db/NamedParams.h"
#include "db/SqlDa.h"

namespace utimport {

// Whether the slot can travel as a parameter of the shape the server
// described. A text goes to a text parameter it fits in, or to an integer
// parameter when it is a whole number that the parameter holds (a quoted
// account number for an integer column: converted the same either way); a
// number goes to a numeric parameter of scale 0 that holds it. Anything else
// (a text longer than the column it is compared with, which the server would
// refuse as a parameter but simply not match as a literal; a text that the
// server would convert otherwise in a comparison than in an assignment)
// stays in the statement text. A named parameter always fits.
bool LiteralFits(const StatementSlot& slot, const InputShape& in);

// Whether every slot fits the parameter the server expects in its place.
bool LiteralsFit(const std::vector<StatementSlot>& slots, const std::vector<InputShape>& inputs);

}  // namespace utimport
