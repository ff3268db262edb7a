#include "platform/PrivateFile.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "platform/posix/OwnedCreation.h"

namespace utimport {

namespace {

constexpr mode_t kOwnerReadWrite = S_IRUSR | S_IWUSR;  // 0600

}  // namespace

int OpenPrivateFileForAppend(const std::string& path) {
  // The umask can only take rights away, so 0600 is never widened by it.
  return OpenOrCreateOwned(path, O_WRONLY | O_APPEND | O_CLOEXEC, kOwnerReadWrite);
}

}  // namespace utimport
