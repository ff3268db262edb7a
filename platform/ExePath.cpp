#include "platform/ExePath.h"

namespace utimport {

std::string ExecutableDir() {
  std::string path = ExecutablePath();
  return path.substr(0, path.rfind(kPathSeparator) + 1);
}

std::string ExecutableName() {
  std::string path = ExecutablePath();
  return path.substr(path.rfind(kPathSeparator) + 1);
}

}  // namespace utimport
