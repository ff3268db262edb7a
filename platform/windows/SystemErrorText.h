// The system's own text for an error code (GetLastError), in the user's
// language and the ANSI code page, as the system reports its failures to
// people. Only the Windows implementations in platform/windows include this.
#pragma once

#include <windows.h>

#include <string>

namespace utimport {

// Without its closing line end and full stop, so that it can stand inside a
// log entry; the code in decimal when the system has no text for it.
std::string SystemErrorText(DWORD code);

}  // namespace utimport
