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
#include "text/DateTime.h"

namespace utimport {

// An entry that Write could not hand to the file system.
struct DroppedEntry {
  std::string file;     // the file it was meant for
  std::string reason;   // why not: the system's text, after the directory
                        // it is about when a directory could not be made
  std::string message;  // as given to Write
  std::string entry;    // as the file would hold it: time, message, line end
};

using DroppedEntryHandler = std::function<void(const DroppedEntry&)>;

// The clock that stamps entries and names files.
using LogClock = std::function<LocalDateTime()>;

class FileLog : public EventLog {
 public:
  // Neither checks nor creates the file or its directory.
  FileLog(std::string file_name, LogClock clock);

  // False when the entry was dropped; it then goes to the handler of
  // dropped entries, if one is set.
  bool Write(const std::string& message) override;
  std::vector<std::string> FilesWritten() override;

  // The file the next entry goes to; empty means the entry is dropped.
  virtual std::string GetFileName();

  // The ':' of the time patterns becomes this; unless set, the regional
  // settings' time separator at the moment of each write. Set before the
  // first write; not guarded by lock_.
  void SetTimeSeparator(char separator);

  // Called under the lock with each entry that is dropped. Set before the
  // first write; not guarded by lock_.
  void SetDroppedEntryHandler(DroppedEntryHandler handler);

 protected:
  LocalDateTime Now() const;
  char TimeSeparator() const;

  std::string log_file_name_;
  // Set by a GetFileName that finds no file: the file it could not reach,
  // and why. Cleared before every write.
  std::string unreached_file_;
  std::string unreached_reason_;

 private:
  bool Dropped(DroppedEntry dropped);

  LogClock clock_;
  std::optional<char> time_separator_;
  DroppedEntryHandler dropped_entry_handler_;
  std::vector<std::string> files_written_;
};

}  // namespace utimport
