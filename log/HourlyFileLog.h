// HourlyFileLog: a file log whose file name is the date-time pattern (see
// FormatDateTime) formatted with the current local time at every write.
// Directories are made only when the name changes (a new hour); a failed
// creation empties the cached name, so the next write tries again.
#pragma once

#include <string>

#include "log/FileLog.h"

namespace utimport {

class HourlyFileLog : public FileLog {
 public:
  HourlyFileLog(std::string pattern, LogClock clock);

  std::string GetFileName() override;

 private:
  std::string file_name_pattern_;
};

}  // namespace utimport
