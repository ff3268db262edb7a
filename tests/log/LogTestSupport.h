// Helpers shared by the event log tests: a temporary directory that removes
// itself, a file reader, and a clock the test sets by hand.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "platform/Clock.h"

namespace utimport {

class TempDir {
 public:
  TempDir() {
    char name[] = "/tmp/ulogtest.XXXXXX";
    if (mkdtemp(name) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = name;
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  // Path of `relative` inside the directory; "" gives the directory itself
  // with a trailing '/'.
  std::string operator/(const std::string& relative) const { return path_ + "/" + relative; }

 private:
  std::string path_;
};

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool Exists(const std::string& path) { return std::filesystem::exists(path); }

// A clock that stands still until the test moves it.
struct ManualClock {
  LocalDateTime now{2006, 5, 31, 14, 5, 9, 0};
  std::function<LocalDateTime()> Function() {
    return [this] { return now; };
  }
};

}  // namespace utimport
