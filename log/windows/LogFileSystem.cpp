#include "log/LogFileSystem.h"

#include <windows.h>

#include "platform/windows/SystemErrorText.h"

namespace utimport {

namespace {

// Closes the handle on every way out.
class FileHandle {
 public:
  explicit FileHandle(HANDLE handle) : handle_(handle) {}
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle() {
    if (Valid()) CloseHandle(handle_);
  }
  HANDLE get() const { return handle_; }
  bool Valid() const { return handle_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE handle_;
};

// Readers are let in (FILE_SHARE_READ); nobody may write or delete the file
// while it is open. Another writer, another run of the program included,
// holds it only for the moment of its own entry: a sharing violation is
// retried until kLockWait has passed, and only then is the entry dropped.
HANDLE OpenForAppend(const std::string& file_name) {
  const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(kLockWait.count());
  DWORD pause_ms = 1;
  for (;;) {
    HANDLE file = CreateFileA(file_name.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_SHARING_VIOLATION) return file;
    if (GetTickCount64() >= deadline) return INVALID_HANDLE_VALUE;
    Sleep(pause_ms);
    pause_ms = pause_ms < 8 ? pause_ms * 2 : pause_ms;
  }
}

// INVALID_SET_FILE_POINTER is also a valid low half of a large position, so
// only the error code tells a failure.
bool SeekToEnd(HANDLE file) {
  SetLastError(NO_ERROR);
  return SetFilePointer(file, 0, nullptr, FILE_END) != INVALID_SET_FILE_POINTER || GetLastError() == NO_ERROR;
}

bool IsDirectorySeparator(char c) { return c == '\\' || c == ':'; }

// False, with the system's text for error in *reason when asked for.
bool Failed(DWORD error, std::string* reason) {
  if (reason) *reason = SystemErrorText(error);
  return false;
}

}  // namespace

std::string DirectoryPart(const std::string& path) {
  for (size_t i = path.size(); i > 0; --i) {
    if (IsDirectorySeparator(path[i - 1])) return path.substr(0, i);
  }
  return std::string();
}

bool IsTakenAsExisting(const std::string& dir) { return dir.size() < 3; }

bool IsExistingDirectory(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// With the access list that the directory above hands down.
bool MakeDirectory(const std::string& path, std::string* reason) {
  return CreateDirectoryA(path.c_str(), nullptr) != 0 || Failed(GetLastError(), reason);
}

bool AppendLogEntry(const std::string& file_name, const std::string& entry, std::string* reason) {
  FileHandle file(OpenForAppend(file_name));
  if (!file.Valid() || !SeekToEnd(file.get())) return Failed(GetLastError(), reason);
  DWORD written = 0;
  return WriteFile(file.get(), entry.data(), static_cast<DWORD>(entry.size()), &written, nullptr) != 0 ||
         Failed(GetLastError(), reason);
}

}  // namespace utimport
