#include "platform/ReplacedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/File.h"
#include "platform/posix/OwnedCreation.h"

namespace utimport {

namespace {

constexpr mode_t kEveryoneReads = S_IRUSR | S_IWUSR | S_IRGRP | S_IROTH;  // 0644

std::string Reason(int error) { return std::strerror(error); }

// Best effort: a file system that cannot sync a directory has said all it
// can once the rename returned.
void SyncDirectoryOf(const std::string& path) {
  const std::string::size_type slash = path.find_last_of('/');
  const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const int descriptor = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return;
  fsync(descriptor);
  close(descriptor);
}

}  // namespace

std::optional<std::string> ReplaceFileContents(const std::string& path, std::string_view contents,
                                               Durability durability) {
  const bool on_disk = durability == Durability::kOnDisk;
  // Beside the target, so that the rename stays on one file system; named
  // by the process, so that two runs never write into one temporary file.
  const std::string temporary = path + ".tmp." + std::to_string(getpid());
  File file = File::Adopt(OpenOrCreateOwned(temporary, O_WRONLY | O_TRUNC | O_CLOEXEC, kEveryoneReads));
  if (!file.Valid()) return Reason(file.LastError());
  std::optional<std::string> failure;
  if (fchmod(file.Descriptor(), kEveryoneReads) != 0) failure = Reason(errno);
  const std::int64_t written = failure ? 0 : file.Write(contents);
  if (!failure && written != static_cast<std::int64_t>(contents.size()))
    failure = Reason(written < 0 ? file.LastError() : EIO);
  // On disk before it takes the old file's place, or a crash could leave
  // an empty file there.
  if (!failure && on_disk && fsync(file.Descriptor()) != 0) failure = Reason(errno);
  if (!file.Close() && !failure) failure = Reason(file.LastError());
  if (!failure && std::rename(temporary.c_str(), path.c_str()) != 0) failure = Reason(errno);
  if (failure) {
    unlink(temporary.c_str());
    return failure;
  }
  // The rename itself on disk too, so that a file replaced before a power
  // loss is found replaced after it.
  if (on_disk) SyncDirectoryOf(path);
  return std::nullopt;
}

}  // namespace utimport
