#include "platform/posix/OwnedCreation.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace utimport {

namespace {

bool RunsAsRoot() { return geteuid() == 0; }

// The directory that holds path, opened for the *at calls, so that what is
// created and whose owner it takes are looked up in one and the same
// directory; name is what path names inside it. -1 when it cannot be
// opened.
int OpenParent(const std::string& path, std::string& name) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    name = path;
    return open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  }
  name = path.substr(slash + 1);
  const std::string parent = slash == 0 ? std::string("/") : path.substr(0, slash);
  return open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// fd was just created in the directory dir_fd. Where the owner cannot be
// changed (a file system that squashes root, say), what was created stays
// root's, as it always did.
void GiveToOwnerOf(int dir_fd, int fd) {
  struct stat dir {};
  struct stat created {};
  if (fstat(dir_fd, &dir) != 0 || fstat(fd, &created) != 0) return;
  if (dir.st_uid == created.st_uid && dir.st_gid == created.st_gid) return;
  if (fchown(fd, dir.st_uid, dir.st_gid) != 0) {
    // Nothing more to be done; the file or directory itself is sound.
  }
}

// Closes fd keeping errno, which tells the caller why something failed.
void CloseKeepingErrno(int fd) {
  const int error = errno;
  close(fd);
  errno = error;
}

// How often a file that vanishes between "it exists" and opening it is
// looked at again: another process would have to remove it that often.
constexpr int kOpenAttempts = 3;

}  // namespace

int OpenOrCreateOwned(const std::string& path, int flags, mode_t mode) {
  if (!RunsAsRoot()) return open(path.c_str(), flags | O_CREAT, mode);
  std::string name;
  const int dir_fd = OpenParent(path, name);
  if (dir_fd < 0) return -1;
  // O_EXCL tells whether this call created the file, and never follows a
  // symbolic link planted under the name: only a file made here changes
  // hands.
  int fd = -1;
  for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
    fd = openat(dir_fd, name.c_str(), flags | O_CREAT | O_EXCL, mode);
    if (fd >= 0) {
      GiveToOwnerOf(dir_fd, fd);
      break;
    }
    if (errno != EEXIST) break;
    fd = openat(dir_fd, name.c_str(), flags, mode);
    if (fd >= 0 || errno != ENOENT) break;
  }
  CloseKeepingErrno(dir_fd);
  return fd;
}

int MakeDirectoryOwned(const std::string& path, mode_t mode) {
  if (mkdir(path.c_str(), mode) != 0) return -1;
  if (!RunsAsRoot()) return 0;
  std::string name;
  const int dir_fd = OpenParent(path, name);
  if (dir_fd < 0) return 0;
  // Opened without following a link, so that nothing outside the directory
  // changes hands should the new directory have been replaced meanwhile.
  const int fd = openat(dir_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) {
    GiveToOwnerOf(dir_fd, fd);
    close(fd);
  }
  close(dir_fd);
  return 0;
}

}  // namespace utimport
