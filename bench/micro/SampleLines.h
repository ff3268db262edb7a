// SampleLines: input lines as the importer meets them, for the
// micro-benchmarks: ten ';'-separated fields of a subscriber line in
// Windows-1251, Cyrillic, some values in double quotes (with the divider or
// doubled quotes inside), some with apostrophes that quoting must double.
// The same count always gives the same lines.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace utimport {

std::vector<std::string> SampleLines(std::size_t count);

// The values of the lines, as SplitLine gives them: trimmed, single quotes
// doubled; the inputs of the length cut.
std::vector<std::string> SampleValues(std::size_t line_count);

}  // namespace utimport
