// Helpers shared by the event log tests: the temporary directory and file
// reader of all tests, and a clock the test sets by hand.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/Clock.h"
#include "tests/support/FileText.h"
#include "tests/support/TempDir.h"

namespace utimport {

inline bool Exists(const std::string& path) { return std::filesystem::exists(path); }

// A clock that stands still until the test moves it.
struct ManualClock {
  LocalDateTime now{2006, 5, 31, 14, 5, 9, 0};
  std::function<LocalDateTime()> Function() {
    return [this] { return now; };
  }
};

}  // namespace utimport
