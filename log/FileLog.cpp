#include "log/FileLog.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "log/LogFileSystem.h"
#include "platform/LocaleSettings.h"

namespace utimport {

namespace {

// Plain character arrays, not std::string: the process-wide log may write
// while other modules' objects are built or destroyed.
constexpr char kEntryPrefixPattern[] = "HH:NN:SS ";
constexpr std::string_view kLineEnd = "\r\n";

// One entry goes out in one write() from a buffer of this size at most.
constexpr size_t kMaxEntryBytes = 8191;

// An entry over the limit keeps its line end, so that the next entry still
// starts on a line of its own.
std::string LimitedEntry(std::string entry) {
  const size_t room = kMaxEntryBytes - kLineEnd.size();
  if (entry.size() > room) entry.resize(room);
  entry += kLineEnd;
  return entry;
}

}  // namespace

FileLog::FileLog(std::string file_name, LogClock clock)
    : log_file_name_(std::move(file_name)), clock_(std::move(clock)) {}

void FileLog::SetTimeSeparator(char separator) { time_separator_ = separator; }

LocalDateTime FileLog::Now() const { return clock_(); }

// The regional settings are read at the first write, not at construction:
// a log may be made before the process locale is set.
char FileLog::TimeSeparator() const {
  return time_separator_ ? *time_separator_ : CurrentRegionalSettings().time_separator;
}

void FileLog::SetDroppedEntryHandler(DroppedEntryHandler handler) { dropped_entry_handler_ = std::move(handler); }

std::string FileLog::GetFileName() { return log_file_name_; }

// The file is opened and closed within AppendLogEntry, so under lock_.
bool FileLog::Write(const std::string& message) {
  std::lock_guard<std::mutex> hold(lock_);
  unreached_file_.clear();
  unreached_reason_.clear();
  const std::string file_name = GetFileName();
  std::string entry = LimitedEntry(FormatDateTime(kEntryPrefixPattern, Now(), TimeSeparator()) + message);
  if (file_name.empty()) return Dropped({unreached_file_, unreached_reason_, message, std::move(entry)});
  std::string reason;
  if (!AppendLogEntry(file_name, entry, &reason))
    return Dropped({file_name, std::move(reason), message, std::move(entry)});
  if (std::find(files_written_.begin(), files_written_.end(), file_name) == files_written_.end())
    files_written_.push_back(file_name);
  return true;
}

std::vector<std::string> FileLog::FilesWritten() {
  std::lock_guard<std::mutex> hold(lock_);
  return files_written_;
}

bool FileLog::Dropped(DroppedEntry dropped) {
  if (dropped_entry_handler_) dropped_entry_handler_(dropped);
  return false;
}

}  // namespace utimport
