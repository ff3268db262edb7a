#include "platform/FileLock.h"

#include <windows.h>

#include <charconv>
#include <string>

#include "platform/windows/SystemErrorText.h"

namespace utimport {

namespace {

// Another process holds the file open for writing and shares only reading:
// the holder's id can still be read.
std::int64_t ReadHolderId(const std::string& path) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 0;
  char text[32] = {};
  DWORD got = 0;
  std::int64_t id = 0;
  if (ReadFile(file, text, sizeof text - 1, &got, nullptr) && got > 0) std::from_chars(text, text + got, id);
  CloseHandle(file);
  return id;
}

}  // namespace

// The file open for writing, shared for reading only, is the lock: a second
// process cannot open it for writing until the handle closes, which the
// system does when the process ends.
FileLock::FileLock(const std::string& path) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION) {
      state_ = State::kHeldElsewhere;
      holder_id_ = ReadHolderId(path);
    } else {
      reason_ = SystemErrorText(error);
    }
    return;
  }
  const std::string id = std::to_string(GetCurrentProcessId()) + "\r\n";
  DWORD written = 0;
  SetEndOfFile(file);
  WriteFile(file, id.data(), static_cast<DWORD>(id.size()), &written, nullptr);
  handle_ = reinterpret_cast<std::intptr_t>(file);
  state_ = State::kTaken;
}

FileLock::~FileLock() {
  if (state_ == State::kTaken) CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

}  // namespace utimport
