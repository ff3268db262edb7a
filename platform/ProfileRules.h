// Our own reading of a profile (INI) file by the rules of IniFile.h, from the
// file itself. It is the settings reader on Linux. On Windows it reads a file
// that opens with a UTF-8 byte-order mark, which the system's profile reader
// does not know: it takes the mark for text of the first line, so that the
// section named on that line is not found, and an editor that saves in UTF-8
// may well put [DB] there.
#pragma once

#include <optional>
#include <string>

namespace utimport {

// The value of `key` in the first section named `section` (letter case
// aside); nothing when the file, the section or the key is missing.
std::optional<std::string> FindProfileValue(const std::string& path, const std::string& section,
                                            const std::string& key);

// Whether the file has a section of that name (letter case aside).
bool FindProfileSection(const std::string& path, const std::string& section);

// Whether the file begins with a UTF-8 byte-order mark.
bool OpensWithUtf8ByteOrderMark(const std::string& path);

}  // namespace utimport
