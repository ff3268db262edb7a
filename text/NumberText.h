// NumberText: numbers written by people in the input file. Whole numbers are
// decimal, 32-bit, with an optional sign; decimal numbers use the decimal
// separator of the regional settings. Neither accepts blanks, hexadecimal or
// anything after the number: the values reach the statements as numbers,
// so nothing else may pass.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace utimport {

// Decimal digits with an optional '+' or '-' in front, within 32 bits.
std::optional<std::int32_t> ParseInteger(std::string_view text);

// An optional sign, digits with at most one decimal separator (at least one
// digit in all), and an optional exponent: 'E' or 'e', an optional sign and
// digits. Nothing when the text is anything else or the value is out of the
// range of a double.
std::optional<double> ParseDecimal(std::string_view text, char decimal_separator);

}  // namespace utimport
