#include "platform/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <string>

#include "platform/posix/OwnedCreation.h"

namespace utimport {

namespace {

std::int64_t ReadHolderId(int fd) {
  char text[32] = {};
  const ssize_t got = pread(fd, text, sizeof text - 1, 0);
  std::int64_t id = 0;
  if (got > 0) std::from_chars(text, text + got, id);
  return id;
}

void WriteHolderId(int fd) {
  const std::string id = std::to_string(getpid()) + "\n";
  if (ftruncate(fd, 0) == 0 && pwrite(fd, id.data(), id.size(), 0) < 0) {
    // The id is for people only; the lock holds without it.
  }
}

}  // namespace

FileLock::FileLock(const std::string& path) {
  const int fd = OpenOrCreateOwned(path, O_RDWR | O_CLOEXEC, 0644);
  if (fd < 0) {
    reason_ = std::strerror(errno);
    return;
  }
  // flock belongs to the open file, not to the process: the system drops it
  // when the last descriptor closes, at the latest when the process ends.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    if (error == EWOULDBLOCK) {
      state_ = State::kHeldElsewhere;
      holder_id_ = ReadHolderId(fd);
    } else {
      reason_ = std::strerror(error);
    }
    close(fd);
    return;
  }
  WriteHolderId(fd);
  handle_ = fd;
  state_ = State::kTaken;
}

FileLock::~FileLock() {
  if (handle_ >= 0) close(static_cast<int>(handle_));
}

}  // namespace utimport
