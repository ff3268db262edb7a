#include "log/HourlyFileLog.h"

#include <utility>

#include "log/LogFileSystem.h"
#include "text/Cp1251.h"

namespace utimport {

HourlyFileLog::HourlyFileLog(std::string pattern, LogClock clock)
    : FileLog(std::string(), std::move(clock)), file_name_pattern_(std::move(pattern)) {}

// Within one hour the name does not change, so the directory is not looked
// at again: a day directory removed during the hour stays missing, and the
// entries of that hour are dropped, until the next hour makes a new name.
std::string HourlyFileLog::GetFileName() {
  std::string new_name = FormatDateTime(file_name_pattern_, Now(), TimeSeparator());
  if (UpperCase(new_name) == UpperCase(log_file_name_)) return log_file_name_;
  std::string reason;
  if (CreateDirectoryChain(DirectoryPart(new_name), &reason)) {
    log_file_name_ = std::move(new_name);
  } else {
    log_file_name_.clear();
    unreached_file_ = std::move(new_name);
    unreached_reason_ = std::move(reason);
  }
  return log_file_name_;
}

}  // namespace utimport
