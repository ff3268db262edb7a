// Run: the one import of the process, read in the order it happens: the
// command line (read once, before anything else, into CommandLine), the lock
// of the import number, the settings and the connection, the import's
// definition, the reference values and the record loop, and the outcome.
// The main window starts it from its one-shot timer and hands it the
// operator's stop command; everything the run keeps, it owns.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "app/CommandLine.h"
#include "app/RunOutcome.h"
#include "importers/ImportDefinition.h"
#include "importers/RunAnswers.h"
#include "importers/RunCounters.h"
#include "input/RecordLoop.h"
#include "input/ResumeState.h"
#include "platform/Environment.h"

namespace utimport {

class DataModule;
class DatabaseLock;
class FileLock;

class Run {
 public:
  // dm: the connection and its transactions and queries; env: the clock,
  // the sleep and where the program's files are (import.ini among them).
  Run(CommandLine command_line, DataModule& dm, const Environment& env);
  ~Run();
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  // The whole run, from the lock to the disconnection. process_messages
  // serves the operator's commands between lines. Raises only what nothing
  // on the way could handle; the window logs it as the application's error.
  RunOutcome Execute(const ProcessMessagesFn& process_messages);

  // The stop command: the run ends after the line in hand (and before its
  // first line when it comes before the run).
  void RequestStop() { answers_.stopped = true; }

  // Once the program is about to end, with the exit code it ends with:
  // with --metrics-file, the run's figures (RunMetrics; a file that cannot be
  // written is said in the log and on standard error); then, for exit codes
  // 1 and 4, the summary line on standard error (RunSummary).
  void WriteMetrics(int exit_code) const;
  void WriteSummary(int exit_code) const;

 private:
  // The import number of the command line; 0 when it has none (the
  // definition's check reports that).
  std::int32_t ImportNumberToLock() const;
  // The lock of the import number of the command line, when it has one;
  // false when another run of that import holds it (logged).
  bool LockImportNumber();
  // The same number's lock in the database, on the open connection, for a
  // run that has the number (nullptr otherwise); held elsewhere, it is
  // logged and the run ends; unavailable, logged, and the run goes on.
  std::unique_ptr<DatabaseLock> LockImportNumberInDatabase();
  // From the definition to the finish entry, on an open connection.
  RunOutcome ImportOnConnection(const ProcessMessagesFn& process_messages);
  // The import's state file, before the first line: a group that an
  // earlier run left halfway through its commit is settled; a run that
  // keeps its place gets it in options (with --resume, where the state says
  // it begins; a check with --resume begins there too, and keeps nothing).
  // False when --resume finds the file imported to its end (logged):
  // nothing is left to do.
  bool PreparePlace(LoopOptions& options);
  // The run's own import, database and input file, as a state names them.
  ResumeState CurrentInput() const;
  // A run that keeps no place of its own over a state file that earlier
  // runs kept: the state is kept up to date at its start and its end, so
  // that a later --resume neither repeats nor skips what this run did.
  void KeepPlainRunState(bool at_end);
  // "; продолжить: <command>" for a run that ended inside its file.
  std::string Continuation() const;

  const CommandLine command_line_;
  DataModule& dm_;
  const Environment& env_;
  const std::string ini_path_;
  // Protocol of the settings: 1 turns on the start, finish, connection and
  // disconnection entries.
  std::int32_t verbose_ = 0;
  // The import's definition, once it is read; how far the run has come; the
  // answers and the stop request that hold for the rest of it.
  ImportDefinition definition_;
  RunCounters counters_;
  RunAnswers answers_;
  // The state file of a plain run over a state that earlier runs kept.
  std::optional<ResumeState> plain_state_;
  std::string state_path_;
  // Held from before the connection until the process ends.
  std::unique_ptr<FileLock> import_lock_;
  // When the process began, for the run's figures.
  const std::chrono::system_clock::time_point started_at_ = std::chrono::system_clock::now();
  const std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
};

}  // namespace utimport
