// The event log of the process: hourly text files under Logs/ beside the
// executable, one directory per day. Every other part of the program writes
// through WriteLog, which never raises, so that logging can never stop an
// import. The one process-wide log, GlobalLog, is the one that main()
// installs (GlobalLogScope); there is none before.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "log/EventLog.h"
#include "platform/Environment.h"

namespace utimport {

// The program's own event log: hourly files under
// <program_dir>Logs/YYYY_MM_DD/HH_<program_name>.log (backslashes on
// Windows), stamped by the environment's clock, and an entry that its hour
// file cannot take goes to standard error instead (see WriteLog). main()
// builds it and installs it with a GlobalLogScope.
std::unique_ptr<EventLog> MakeProgramLog(const Environment& env);

// For the life of the object, log is the process-wide GlobalLog that
// WriteLog writes through (nullptr: none, and WriteLog writes nothing); the
// one installed before comes back when it goes.
class GlobalLogScope {
 public:
  explicit GlobalLogScope(std::unique_ptr<EventLog> log);
  ~GlobalLogScope();
  GlobalLogScope(const GlobalLogScope&) = delete;
  GlobalLogScope& operator=(const GlobalLogScope&) = delete;

 private:
  std::unique_ptr<EventLog> previous_;
};

// Writes one entry through GlobalLog. Never raises. False when there is no
// GlobalLog or its Write raised; true otherwise, even if Write dropped the
// entry. An entry that begins with "ERROR:" also goes to standard error; so
// does every entry that cannot be written to its hour file, after a notice
// that names the file and the reason.
bool WriteLog(const std::string& message);

// From now on every entry carries mark at the end of its first line (before
// its first line end), in the hour file and on standard error alike; an
// empty mark ends that.
void SetEntryMark(std::string mark);

// The hour files that GlobalLog has written entries to in this process, in
// the order of their first entry. Never raises.
std::vector<std::string> GlobalLogFiles();

}  // namespace utimport
