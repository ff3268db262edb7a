// FileLog: a log that appends entries to one text file. Each entry is the
// time of day ("HH:NN:SS "), the message unchanged and CR LF. The file is
// opened and closed for every entry, so nothing is lost when the process
// dies.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "log/EventLog.h"
#include "platform/Clock.h"

namespace utimport {

class FileLog : public EventLog {
 public:
  // Neither checks nor creates the file or its directory.
  explicit FileLog(std::string file_name);

  bool Write(const std::string& message) override;
  std::vector<std::string> FilesWritten() override;

  // The file the next entry goes to; empty means the entry is dropped.
  virtual std::string GetFileName();

  // The clock that stamps entries and names files: LocalNow unless replaced.
  // Set before the first write; not guarded by lock_.
  void SetClock(std::function<LocalDateTime()> clock);

  // The ':' of the time patterns becomes this; unless set, the regional
  // settings' time separator at the moment of each write. Set before the
  // first write; not guarded by lock_.
  void SetTimeSeparator(char separator);

 protected:
  LocalDateTime Now() const;
  char TimeSeparator() const;

  std::string log_file_name_;

 private:
  std::function<LocalDateTime()> clock_;
  std::optional<char> time_separator_;
  std::vector<std::string> files_written_;
};

}  // namespace utimport
