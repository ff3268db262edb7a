// Paths between the program's Windows-1251 text and the file system. The
// program's paths come as Windows-1251 text (the input file named in the
// database) and its messages are Windows-1251; Windows names files in the
// same code page, but a Linux file system names them in UTF-8.
#pragma once

#include <string>

namespace utimport {

// The path to open for a path stored as Windows-1251 text: as stored when
// something is there, else (Linux) its UTF-8 form, so that a Cyrillic name
// is found whichever way the file was named. On Windows, as stored.
std::string OpenablePath(const std::string& cp1251_path);

// A path from the file system (the executable's own directory, a path
// opened through OpenablePath), a path from the settings, or a system's
// text that may hold one, as Windows-1251 text for the log. A UTF-8 path (a
// Linux file name; on either system a path in an import.ini that an editor
// saved in UTF-8) is converted (characters without a Windows-1251 form
// become '?'); any other text is taken as Windows-1251 already, as Windows
// gives its paths.
std::string PathForLog(const std::string& path);

}  // namespace utimport
