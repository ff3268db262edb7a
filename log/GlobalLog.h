// The event log of the process: hourly text files under Logs/ beside the
// executable, one directory per day. Every other part of the program writes
// through WriteLog, which never raises, so that logging can never stop an
// import. This module owns the one process-wide log, GlobalLog, from module
// start to module end.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "log/EventLog.h"

namespace utimport {

// Builds GlobalLog for <exeDir>Logs/YYYY_MM_DD/HH_<exeName>.log (with
// backslashes on Windows); without the executable's path there is no
// GlobalLog. Run at module start.
void CreateGlobalLog();

// Destroys GlobalLog. Run at module end.
void FreeGlobalLog();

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

// For tests: puts log in place of GlobalLog (nullptr: no GlobalLog).
void ReplaceGlobalLog(std::unique_ptr<EventLog> log);
EventLog* GetGlobalLog();

}  // namespace utimport
