#include "platform/ReplacedFile.h"

#include <windows.h>

#include <fstream>

#include "platform/windows/SystemErrorText.h"

namespace utimport {

std::optional<std::string> ReplaceFileContents(const std::string& path, std::string_view contents) {
  const std::string temporary = path + ".tmp." + std::to_string(GetCurrentProcessId());
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    out.flush();
    if (!out) {
      out.close();
      DeleteFileA(temporary.c_str());
      return std::string("cannot write ") + temporary;
    }
  }
  if (!MoveFileExA(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    const DWORD error = GetLastError();
    DeleteFileA(temporary.c_str());
    return SystemErrorText(error);
  }
  return std::nullopt;
}

}  // namespace utimport
