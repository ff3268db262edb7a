// Trim: the one notion of "blank at the ends" used throughout the importer.
// Every character of code 0..32 goes (controls, tab, CR, LF, blank), read as
// an unsigned byte, so Windows-1251 letters above 127 are never taken for one.
#pragma once

#include <string>
#include <string_view>

namespace utimport {

std::string Trim(std::string_view text);

}  // namespace utimport
