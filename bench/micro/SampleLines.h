// SampleLines: input lines as the importer meets them, for the
// micro-benchmarks: ten ';'-separated fields of a subscriber line in
// Windows-1251, Cyrillic, some values in double quotes (with the divider or
// doubled quotes inside), some with apostrophes that a statement's text
// doubles.
// The same count always gives the same lines.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace utimport {

std::vector<std::string> SampleLines(std::size_t count);

// The values of the lines, as SplitLine gives them, trimmed: the inputs of
// the length cut and of the statements.
std::vector<std::string> SampleValues(std::size_t line_count);

}  // namespace utimport
