// SplitLine: cuts a taken input line into its values at the divider of the
// import definition. Values may stand in double quotes so that they can hold
// the divider; every value comes out trimmed, as the line means it: the
// statements that carry it quote it themselves (SqlStatement).
#pragma once

#include <string>
#include <vector>

namespace utimport {

// Empties `fields`, then fills it with the values of `line` in order.
// Raises nothing. The text is Windows-1251, one byte per character, so no
// byte can be the tail of a character and be mistaken for a quote or divider.
void SplitLine(const std::string& line, char divider, std::vector<std::string>& fields);

}  // namespace utimport
