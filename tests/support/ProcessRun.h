// Running programs from tests: a helper command (isql-fb, a script) run to
// its end with its output, and a copy of the built utimport installed in a
// directory of its own with an import.ini beside it, the way an operator
// installs it. Nothing here knows the program's internals: tests judge a run
// by its exit code, its Logs tree, import.log and the database.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace utimport {

struct RunOptions {
  // A safety net against a hung child, not a measurement, wide enough for a
  // machine busy with other work: past it the child's process group is asked
  // to end (SIGTERM), killed if it has not half a minute later, and the run
  // reports exit code -1.
  std::chrono::milliseconds timeout{std::chrono::seconds(300)};
  // Called once the program has been executed, with its pid (e.g. to send
  // SIGUSR2). The program may not have installed its handlers yet: call
  // WaitUntilCatching first.
  std::function<void(pid_t)> after_start;
  // NAME=value entries that replace or extend the inherited environment
  // (e.g. "LC_ALL=ru_RU.CP1251").
  std::vector<std::string> env;
  // Working directory of the child; empty keeps the caller's, except that
  // InstalledCopy::Run uses the copy's directory.
  std::string work_dir;
};

// exit_code: the exit status; 128 + N when signal N ended the process; -1 when
// it was killed for running past the timeout.
struct CommandResult {
  int exit_code;
  std::string output;  // standard output
  std::string errors;  // standard error
};

// Runs argv (argv[0] searched in PATH unless it holds a '/') with standard
// input from /dev/null, and waits for its end. Throws std::runtime_error when
// the program cannot be started.
CommandResult RunCommand(const std::vector<std::string>& argv, const RunOptions& options = {});

// Blocks until the process catches or blocks the signal (as
// /proc/<pid>/status shows it), so a signal sent afterwards is handled and
// does not kill it. Throws std::runtime_error when the process ends first or
// the time runs out.
void WaitUntilCatching(pid_t pid, int signo, std::chrono::milliseconds timeout = std::chrono::seconds(30));

// import.ini as most tests write it, with CR LF line ends: DBFile, DBUser
// SYSDBA, DBPass when a password is given, DBLang WIN1251 and Protocol 1.
std::string IniText(const std::string& db_file, const std::string& password = "");

// Outcome of one run of the installed copy.
struct RunResult {
  int exit_code;       // as CommandResult::exit_code
  std::string log;     // all files under <dir>/Logs concatenated in name order, Windows-1251 bytes
  std::string output;  // standard output, as written
  std::string errors;  // standard error, as written (in the encoding of the run's locale)
};

// The built executable (UT_EXECUTABLE) copied into a directory as
// <dir>/utimport. The directory is the caller's (e.g. TempDir or
// TestDatabase::dir()); the copy does not remove it.
class InstalledCopy {
 public:
  explicit InstalledCopy(std::string dir);

  const std::string& dir() const { return dir_; }
  std::string executable() const;

  // Writes <dir>/import.ini from UTF-8 text, stored in Windows-1251.
  void WriteIni(const std::string& utf8_text) const;

  // Runs the copy with the given arguments (the import number first) in its
  // directory and returns the exit code and the whole Logs tree afterwards.
  RunResult Run(const std::vector<std::string>& args, const RunOptions& options = {});

  // Standard output and error of the last Run, for failure messages.
  const std::string& last_output() const { return last_output_; }

  std::string Log() const;            // as RunResult::log, read now
  std::string LogUtf8() const;        // the same, converted to UTF-8
  std::string ImportLog() const;      // <dir>/import.log, Windows-1251; "" when missing
  std::string ImportLogUtf8() const;  // the same, converted to UTF-8
  // <dir>/import.check.log, where a check (--check) puts rejected lines.
  std::string CheckLog() const;
  // The log files, relative to <dir>/Logs, in name order (day/hour).
  std::vector<std::string> LogFiles() const;
  // Removes the Logs tree, import.log and import.check.log, so that the
  // next run starts clean.
  void ClearLogs() const;

 private:
  std::string dir_;
  std::string last_output_;
};

// The files under <dir>/Logs concatenated in name order; "" when there are none.
std::string ReadLogTree(const std::string& dir);

}  // namespace utimport
