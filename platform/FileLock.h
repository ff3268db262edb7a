// FileLock: an exclusive lock on a file, held for the life of the object and
// released by the system when the process ends, however it ends, so that no
// stale lock outlives its holder. The file is created when missing (on
// Linux, when root creates it, owned by the owner of its directory) and
// keeps, while locked, the process id of its holder for people to read.
#pragma once

#include <cstdint>
#include <string>

namespace utimport {

class FileLock {
 public:
  enum class State {
    kTaken,          // this process holds the lock
    kHeldElsewhere,  // another process holds it
    kUnavailable,    // the file cannot be opened or locked; see Reason()
  };

  // Tries once to take the lock; never waits.
  explicit FileLock(const std::string& path);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  State GetState() const { return state_; }
  // kUnavailable: the system's reason.
  const std::string& Reason() const { return reason_; }
  // kHeldElsewhere: the holder's process id as its file says it; 0 when the
  // file does not tell.
  std::int64_t HolderId() const { return holder_id_; }

 private:
  State state_ = State::kUnavailable;
  std::string reason_;
  std::int64_t holder_id_ = 0;
  std::intptr_t handle_ = -1;  // the open file: a descriptor, or a HANDLE on Windows
};

}  // namespace utimport
