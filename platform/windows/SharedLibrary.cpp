#include "platform/SharedLibrary.h"

#include <windows.h>

#include "platform/windows/SystemErrorText.h"

namespace utimport {

namespace {

// Unattended: a library that is missing or broken must come back as a
// failure, never as a box on the screen that waits for a click.
HMODULE LoadQuietly(const std::string& name) {
  const UINT previous = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  HMODULE module = LoadLibraryA(name.c_str());
  const DWORD error = GetLastError();
  SetErrorMode(previous);
  SetLastError(error);
  return module;
}

}  // namespace

LibraryLoad LoadFirstLibrary(const std::vector<std::string>& names) {
  LibraryLoad load;
  for (const std::string& name : names) {
    HMODULE module = LoadQuietly(name);
    if (module) {
      load.handle = module;
      break;
    }
    if (!load.reasons.empty()) load.reasons += "; ";
    load.reasons += name + ": " + SystemErrorText(GetLastError());
  }
  return load;
}

void* LibrarySymbol(void* library, const char* symbol) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), symbol));
}

}  // namespace utimport
