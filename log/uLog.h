// The event log: hourly text files under Logs/ beside the executable, one
// directory per day. Every other part of the program writes through
// WriteLog, which never raises, so that logging can never stop an import.
// The module owns the one process-wide log, GlobalLog, from module start to
// module end.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/Clock.h"

// Abstract base of all logs. FLock serialises all writes through one log
// object; the program is single-threaded, so it is the only lock there is.
class tCustomLog {
 public:
  tCustomLog() = default;
  tCustomLog(const tCustomLog&) = delete;
  tCustomLog& operator=(const tCustomLog&) = delete;
  virtual ~tCustomLog() = default;

  // Appends one entry; true when it was handed to the file system, false
  // when it was dropped.
  virtual bool Write(const std::string& message) = 0;

 protected:
  std::mutex FLock;
};

// A log that appends entries to one text file. Each entry is the time of day
// ("HH:NN:SS "), the message unchanged and CR LF. The file is opened and
// closed for every entry, so nothing is lost when the process dies.
class tFileLog : public tCustomLog {
 public:
  // Neither checks nor creates the file or its directory.
  explicit tFileLog(std::string fileName);

  bool Write(const std::string& message) override;

  // The file the next entry goes to; empty means the entry is dropped.
  virtual std::string GetFileName();

  // The clock that stamps entries and names files: LocalNow unless replaced.
  // Set before the first write; not guarded by FLock.
  void SetClock(std::function<LocalDateTime()> clock);

  // The ':' of the time patterns becomes this; unless set, the regional
  // settings' time separator at the moment of each write. Set before the
  // first write; not guarded by FLock.
  void SetTimeSeparator(char separator);

 protected:
  LocalDateTime Now() const;
  char TimeSeparator() const;

  std::string FLogFileName;

 private:
  std::function<LocalDateTime()> FClock;
  std::optional<char> FTimeSeparator;
};

// A file log whose file name is the date-time pattern (see FormatDateTime)
// formatted with the current local time at every write. Directories are made
// only when the name changes (a new hour); a failed creation empties the
// cached name, so the next write tries again.
class tTimeSeparatedFileLog : public tFileLog {
 public:
  explicit tTimeSeparatedFileLog(std::string pattern);

  std::string GetFileName() override;

 private:
  std::string FFileNamePattern;
};

// True when path names an existing directory (not a file, not nothing).
bool IsExistingDirectory(const std::string& path);

// Makes sure that the directory and all above it exist, creating what is
// missing from the top down. A directory that somebody else creates while
// this runs counts as a failure.
bool CreateDirectoryChain(const std::string& path);

// Builds GlobalLog for <exeDir>Logs/YYYY_MM_DD/HH_<exeName>.log (with
// backslashes on Windows); without the executable's path there is no
// GlobalLog. Run at module start.
void CreateGlobalLog();

// Destroys GlobalLog. Run at module end.
void FreeGlobalLog();

// Writes one entry through GlobalLog. Never raises. False when there is no
// GlobalLog or its Write raised; true otherwise, even if Write dropped the
// entry. An entry that begins with "ERROR:" also goes to standard error.
bool WriteLog(const std::string& message);

// For tests: puts log in place of GlobalLog (nullptr: no GlobalLog).
void ReplaceGlobalLog(std::unique_ptr<tCustomLog> log);
tCustomLog* GetGlobalLog();
