#include "platform/PathText.h"

namespace utimport {

// Windows names files in the ANSI code page, which is Windows-1251 where the
// program runs: its paths need no conversion either way.
std::string OpenablePath(const std::string& cp1251_path) { return cp1251_path; }

std::string PathForLog(const std::string& path) { return path; }

}  // namespace utimport
