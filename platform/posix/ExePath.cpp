#include "platform/ExePath.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/Error.h"

namespace utimport {

std::string ExecutablePath() {
  // readlink neither terminates nor reports truncation other than by filling
  // the buffer, so grow until the answer fits with room to spare.
  std::vector<char> buffer(256);
  for (;;) {
    ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) {
      throw Error(std::string("Cannot determine the executable path: ") + std::strerror(errno));
    }
    if (static_cast<size_t>(n) < buffer.size()) return std::string(buffer.data(), n);
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace utimport
