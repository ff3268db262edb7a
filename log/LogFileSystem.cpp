#include "log/LogFileSystem.h"

#include "platform/ExePath.h"
#include "platform/PathText.h"

namespace utimport {

bool CreateDirectoryChain(const std::string& path, std::string* reason) {
  if (path.empty()) return false;
  std::string dir = path;
  if (dir.back() == kPathSeparator) dir.pop_back();
  if (IsTakenAsExisting(dir)) return true;
  if (IsExistingDirectory(dir)) return true;
  std::string parent = DirectoryPart(dir);
  if (parent == dir) return true;
  if (!CreateDirectoryChain(parent, reason)) return false;
  // Between the look above and the creation another run may have made the
  // directory: what counts is that it is there now.
  if (MakeDirectory(dir, reason) || IsExistingDirectory(dir)) return true;
  if (reason) *reason = PathForLog(dir) + ": " + *reason;
  return false;
}

}  // namespace utimport
