// QuoteSQLString: a text made ready to stand between single quotes in SQL;
// the caller adds the quotes. A statement writes its texts so (SqlStatement),
// and imports 3 and 5 compare the stored locality's full code and name in
// that form with the line's, as they always have.
#pragma once

#include <string>

namespace utimport {

// The text, trimmed of every character of code 0..32 at both ends when `trim`
// is set, with every single quote doubled exactly once.
std::string QuoteSQLString(const std::string& text, bool trim);

}  // namespace utimport
