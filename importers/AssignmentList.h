// AssignmentList: the assignment list of the base-table fields
// (A='x',B=null,C='it''s'), as the field mapping builds it, with one column's
// assignment taken out.
#pragma once

#include <string>

namespace utimport {

// `list` without the assignment of `column` (matched whole, without regard
// to letter case) and the one comma that joined it to its neighbours. Values
// are walked literal by literal, so neither a comma nor the text "COLUMN="
// inside another column's value is taken for a boundary. A list that does
// not read as assignments is returned unchanged.
std::string RemoveAssignment(const std::string& list, const std::string& column);

}  // namespace utimport
