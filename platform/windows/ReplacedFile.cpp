#include "platform/ReplacedFile.h"

#include <windows.h>

#include "platform/windows/SystemErrorText.h"

namespace utimport {

std::optional<std::string> ReplaceFileContents(const std::string& path, std::string_view contents,
                                               Durability durability) {
  const bool on_disk = durability == Durability::kOnDisk;
  const std::string temporary = path + ".tmp." + std::to_string(GetCurrentProcessId());
  const HANDLE file =
      CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return SystemErrorText(GetLastError());
  DWORD written = 0;
  // On disk before it takes the old file's place.
  const bool stored = WriteFile(file, contents.data(), static_cast<DWORD>(contents.size()), &written, nullptr) &&
                      written == contents.size() && (!on_disk || FlushFileBuffers(file));
  const DWORD write_error = stored ? 0 : GetLastError();
  CloseHandle(file);
  if (!stored) {
    DeleteFileA(temporary.c_str());
    return SystemErrorText(write_error);
  }
  const DWORD move = MOVEFILE_REPLACE_EXISTING | (on_disk ? MOVEFILE_WRITE_THROUGH : 0);
  if (!MoveFileExA(temporary.c_str(), path.c_str(), move)) {
    const DWORD error = GetLastError();
    DeleteFileA(temporary.c_str());
    return SystemErrorText(error);
  }
  return std::nullopt;
}

}  // namespace utimport
