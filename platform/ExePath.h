// The path of the running executable. "Beside the executable" (import.ini,
// import.log, the Logs directory) always means the directory of the real
// file, whatever directory the program was started from or through which
// link it was called.
#pragma once

#include <string>

namespace utimport {

#ifdef _WIN32
constexpr char kPathSeparator = '\\';
#else
constexpr char kPathSeparator = '/';
#endif

// Absolute path of the executable: with links resolved on Linux, the path
// of the program's own module on Windows. Throws Error when the system
// cannot tell it.
std::string ExecutablePath();

// Directory of the executable, with its trailing separator.
std::string ExecutableDir();

// File name of the executable, with its extension if it has one.
std::string ExecutableName();

}  // namespace utimport
