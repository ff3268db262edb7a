#include "platform/StandardError.h"

#include <windows.h>

#include <string>

namespace utimport {

// The program has no console; standard error exists only when whoever
// started it redirected it. The ANSI code page is Windows-1251 where the
// program runs, so the text goes out as it is.
void WriteStandardErrorLine(const std::string& cp1251_text) {
  HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  if (error == nullptr || error == INVALID_HANDLE_VALUE) return;
  const std::string text = cp1251_text + "\r\n";
  DWORD written = 0;
  WriteFile(error, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

// Nobody watches a console of a program that has none.
bool StandardErrorIsTerminal() { return false; }
void WriteStandardErrorStatus(const std::string&) {}
void ClearStandardErrorStatus() {}

}  // namespace utimport
