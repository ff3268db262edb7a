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

// Where temporary files go: $TMPDIR, or /tmp when it is unset or empty.
inline std::string TempRoot() {
  const char* base = std::getenv("TMPDIR");
  return base && *base ? base : "/tmp";
}

class TempDir {
 public:
  // <parent>/<prefix>-XXXXXX; the parent must exist.
  explicit TempDir(const std::string& prefix = "ut", const std::string& parent = TempRoot()) {
    std::string pattern = parent + "/" + prefix + "-XXXXXX";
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
  // The path of `relative` inside the directory; "" gives the directory
  // itself with a trailing '/'.
  std::string operator/(const std::string& relative) const { return path_ + "/" + relative; }

 private:
  std::string path_;
};

}  // namespace utimport
