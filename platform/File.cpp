#include "platform/File.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace utimport {

File File::OpenForReading(const std::string& path) {
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  return File(descriptor, descriptor < 0 ? errno : 0);
}

File File::Adopt(int descriptor) { return File(descriptor, descriptor < 0 ? errno : 0); }

File::File(File&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)), last_error_(other.last_error_) {}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    Close();
    descriptor_ = std::exchange(other.descriptor_, -1);
    last_error_ = other.last_error_;
  }
  return *this;
}

File::~File() { Close(); }

std::uint64_t File::Size() {
  struct stat st;
  if (::fstat(descriptor_, &st) != 0) {
    last_error_ = errno;
    return 0;
  }
  return st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
}

std::int64_t File::Read(char* data, std::size_t size) {
  for (;;) {
    const auto got = ::read(descriptor_, data, size);
    if (got >= 0) return got;
    if (errno != EINTR) break;
  }
  last_error_ = errno;
  return -1;
}

bool File::ReadAtMost(std::size_t most, std::string& text) {
  std::size_t held = text.size();
  text.resize(held + most);
  bool read = true;
  while (held < text.size()) {
    const std::int64_t got = Read(text.data() + held, text.size() - held);
    if (got <= 0) {
      read = got == 0;
      break;
    }
    held += static_cast<std::size_t>(got);
  }
  text.resize(held);
  return read;
}

std::int64_t File::Write(std::string_view data) {
  const auto written = ::write(descriptor_, data.data(), data.size());
  if (written < 0) last_error_ = errno;
  return written;
}

bool File::Close() {
  if (descriptor_ < 0) return true;
  const int descriptor = std::exchange(descriptor_, -1);
  if (::close(descriptor) == 0) return true;
  last_error_ = errno;
  return false;
}

}  // namespace utimport
