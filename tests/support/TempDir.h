// A fresh directory for one test, under $TMPDIR (default /tmp), removed with
// everything in it when the object goes. Owns the directory; not copyable.
// (scripts/test_firebird4.sh points TMPDIR at a directory that a chroot sees
// under the same path.)
#pragma once

#include <stdlib.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace utimport {

class TempDir {
 public:
  explicit TempDir(const std::string& prefix = "ut") {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/" + prefix + "-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
      throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
    path_ = pattern;
  }

  ~TempDir() {
    std::error_code ignored;  // a destructor must not throw; leftovers stay in /tmp
    std::filesystem::remove_all(path_, ignored);
  }

  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace utimport
