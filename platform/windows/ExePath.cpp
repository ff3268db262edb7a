#include "platform/ExePath.h"

#include <windows.h>

#include <vector>

#include "platform/Error.h"
#include "platform/windows/SystemErrorText.h"

namespace utimport {

std::string ExecutablePath() {
  // A path that does not fit is cut to the buffer and its length reported
  // as the buffer's, so grow until the answer fits with room to spare.
  std::vector<char> buffer(MAX_PATH);
  for (;;) {
    DWORD n = GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) {
      throw Error("Cannot determine the executable path: " + SystemErrorText(GetLastError()));
    }
    if (n < buffer.size()) return std::string(buffer.data(), n);
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace utimport
