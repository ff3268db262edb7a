// Environment: what a run takes from the world around it: the local clock,
// the sleep of the pause after a line, and where the program's own files
// are (import.ini, import.log, the lock files and Logs/ beside the
// executable, and the executable's name, which names the log's files).
// main() hands the machine's own to the run, which hands it on; a test
// hands one of its own, so that nothing below reaches for the world itself.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "text/DateTime.h"

namespace utimport {

struct Environment {
  std::function<LocalDateTime()> now;
  std::function<void(std::int32_t milliseconds)> sleep;
  std::string program_dir;   // with its trailing separator
  std::string program_name;  // the executable's file name

  // The machine's: LocalNow, SleepMilliseconds, the directory and name of
  // the executable. Throws Error when the system cannot tell the
  // executable's path.
  static Environment Machine();
};

}  // namespace utimport
