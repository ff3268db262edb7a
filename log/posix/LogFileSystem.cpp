#include "log/LogFileSystem.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/File.h"
#include "platform/posix/OwnedCreation.h"

namespace utimport {

namespace {

// Write-through (O_DSYNC): the entry is on disk when write() returns.
int OpenForAppend(const std::string& file_name) {
  return OpenOrCreateOwned(file_name, O_WRONLY | O_CLOEXEC | O_DSYNC, 0644);
}

// Another writer (another run of the program) holds the file for the few
// microseconds of its entry: the entry waits its turn, briefly polling, so
// that no entry is lost to a neighbour. A writer that keeps the lock far
// longer (a hung process, a stalled disk) is not waited for beyond
// kLockWait: the entry is dropped then, as a run must never stall on its
// log. Readers take no lock and are never kept out. 0, or the error number.
int LockExclusively(int fd) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + kLockWait;
  auto pause = std::chrono::microseconds(50);
  for (;;) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return 0;
    const int error = errno;
    if (error != EWOULDBLOCK && error != EINTR) return error;
    if (Clock::now() >= deadline) return EWOULDBLOCK;
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::microseconds(5000));
  }
}

// False, with the system's text for error in *reason when asked for.
bool Failed(int error, std::string* reason) {
  if (reason) *reason = std::strerror(error);
  return false;
}

}  // namespace

std::string DirectoryPart(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool IsTakenAsExisting(const std::string& dir) { return dir.empty(); }

bool IsExistingDirectory(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// 0777 under the umask, as for any directory a user creates.
bool MakeDirectory(const std::string& path, std::string* reason) {
  return MakeDirectoryOwned(path, 0777) == 0 || Failed(errno, reason);
}

bool AppendLogEntry(const std::string& file_name, const std::string& entry, std::string* reason) {
  // Closed on every way out, which also releases the flock taken on it.
  File file = File::Adopt(OpenForAppend(file_name));
  if (!file.Valid()) return Failed(file.LastError(), reason);
  if (const int error = LockExclusively(file.Descriptor())) return Failed(error, reason);
  posix_fadvise(file.Descriptor(), 0, 0, POSIX_FADV_SEQUENTIAL);
  if (lseek(file.Descriptor(), 0, SEEK_END) < 0) return Failed(errno, reason);
  // One write per entry; a short write is not checked.
  return file.Write(entry) >= 0 || Failed(file.LastError(), reason);
}

}  // namespace utimport
