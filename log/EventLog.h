// EventLog: the abstract base of the event logs. lock_ serialises all
// writes through one log object; the program is single-threaded, so it is
// the only lock there is.
#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace utimport {

class EventLog {
 public:
  EventLog() = default;
  EventLog(const EventLog&) = delete;
  EventLog& operator=(const EventLog&) = delete;
  virtual ~EventLog() = default;

  // Appends one entry; true when it was handed to the file system, false
  // when it was dropped.
  virtual bool Write(const std::string& message) = 0;

  // The files that entries went to, in the order of their first entry;
  // none for a log that writes no files.
  virtual std::vector<std::string> FilesWritten() { return {}; }

 protected:
  std::mutex lock_;
};

}  // namespace utimport
