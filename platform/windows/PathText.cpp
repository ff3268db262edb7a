#include "platform/PathText.h"

namespace utimport {

// Windows names files in the ANSI code page, which is Windows-1251 where the
// program runs: the paths the program opens need no conversion.
std::string OpenablePath(const std::string& cp1251_path) { return cp1251_path; }

}  // namespace utimport
