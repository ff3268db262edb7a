#include "platform/PathText.h"

#include <sys/stat.h>

#include "text/Cp1251.h"

namespace utimport {

std::string OpenablePath(const std::string& cp1251_path) {
  struct stat info {};
  if (stat(cp1251_path.c_str(), &info) == 0) return cp1251_path;
  return Utf8(cp1251_path);
}

}  // namespace utimport
