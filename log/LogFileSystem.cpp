#include "log/LogFileSystem.h"

#include "platform/ExePath.h"

namespace utimport {

bool CreateDirectoryChain(const std::string& path) {
  if (path.empty()) return false;
  std::string dir = path;
  if (dir.back() == kPathSeparator) dir.pop_back();
  if (IsTakenAsExisting(dir)) return true;
  if (IsExistingDirectory(dir)) return true;
  std::string parent = DirectoryPart(dir);
  if (parent == dir) return true;
  if (!CreateDirectoryChain(parent)) return false;
  return MakeDirectory(dir);
}

}  // namespace utimport
