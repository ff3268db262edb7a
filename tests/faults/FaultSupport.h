// What the fault tests share: a database with the definitions of imports 4
// and 1 and a gate that holds a chosen line inside its transaction, a
// private Firebird server that a test may kill and start again, ways to
// catch a running utimport at a known point, and the event log read as its
// messages. Every wait here is a safety net with a generous limit, never a
// measurement: a test waits for a state, not for a time.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/Polling.h"
#include "tests/support/ProcessRun.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TextHelpers.h"

namespace utimport {

bool StartsWith(const std::string& text, const std::string& prefix);
bool EndsWith(const std::string& text, const std::string& suffix);

// The messages of a run, in UTF-8.
std::string ConnectedMessage(const std::string& db_file);
std::string StartedMessage(const std::string& import_name);
std::string FinishedMessage(const std::string& import_name, int lines, int errors);
std::string LineFailurePrefix(int line_number);
extern const char* const kDisconnected;
extern const char* const kConnectFailedPrefix;

// An import as the fault tests run it: its definition, its input lines, and
// what one committed line leaves in the database.
struct FaultImport {
  const char* name;
  int number;
  std::string import_name;         // ExportName
  std::vector<std::string> lines;  // UTF-8, one per non-empty input line
  // The table and column whose insert the gate watches, and for each line
  // the value that line inserts there.
  const char* gate_table;
  const char* gate_column;
  std::vector<std::string> gate_values;
  // Rows of the database that the committed lines leave, one text each,
  // sorted; `footprint(k)` is that text for the first k lines.
  std::string footprint_query;
  std::function<std::string(int committed)> footprint;
};

// Import 4, blocked numbers: line i blocks 555000i.
FaultImport BlockedNumbersImport(int lines);
// Import 1, subscribers: line i files account 100i with number 495111000i,
// a new account each, in one group; Cyrillic text in every line.
FaultImport SubscribersImport(int lines);

// SQL that makes a database ready for `import`: options, the definition
// (reading input_file, with the given pause) and its fields, the generators
// FAULT_REACHED and FAULT_GATE, and the exception FAULT_FAIL.
std::string DefinitionSql(const FaultImport& import, const std::string& input_file, int sleep_pause);

// A trigger that holds the line inserting `value` into the gate table: it
// adds one to FAULT_REACHED and then spins in the server until FAULT_GATE is
// set (for good, when nobody sets it).
std::string GateTriggerSql(const FaultImport& import, const std::string& value);
// A trigger that fails the line inserting `value`, after its earlier
// statements have run.
std::string FailTriggerSql(const FaultImport& import, const std::string& value);

// Where each fault test starts: a fresh database, the program installed in
// a directory of its own, and the import the test runs, whose input file
// (Input()) lies beside the database.
class FaultTest : public ::testing::Test {
 protected:
  explicit FaultTest(FaultImport fault_import) : import(std::move(fault_import)), copy(app.path()) {}

  std::string Input() const { return base.dir() + "/input.txt"; }

  TestDatabase base;
  TempDir app{"ut-faultapp"};
  FaultImport import;
  InstalledCopy copy;
};

// The environment that preloads the test library `shim` (LD_PRELOAD) into a
// run; a sanitized program, which wants its runtime first among the loaded
// libraries, is told to let the shim come first.
std::vector<std::string> PreloadedShim(const std::string& shim);

// The input file of `import`: its lines in Windows-1251, each ending in CR LF.
void WriteInput(const std::string& path, const std::vector<std::string>& utf8_lines);
// The given lines as import.log holds them.
std::string RejectedLines(const std::vector<std::string>& utf8_lines);

// Runs Firebird on a loopback port of its own, with state, lock files and
// security database in a directory of its own (scripts/firebird_server.sh),
// so that a test may kill it without touching the shared server. Killed
// when the object goes: the server lets a SIGTERM wait for many seconds once
// it has served a client, and nothing of a test server outlives its test.
class PrivateServer {
 public:
  PrivateServer();
  ~PrivateServer();
  PrivateServer(const PrivateServer&) = delete;
  PrivateServer& operator=(const PrivateServer&) = delete;

  int port() const { return port_; }
  // "127.0.0.1/<port>:<path>", the connection string for a database file.
  std::string Path(const std::string& db_path) const;

  void Start();
  // SIGKILL, as a crash would end it; returns once it is gone.
  void Kill();

  // Runs an isql-fb script (UTF-8) on a database through this server, as
  // TestDatabase::Exec and QueryText do in embedded mode.
  void Exec(const std::string& db_path, const std::string& utf8_sql) const;
  std::string QueryText(const std::string& db_path, const std::string& utf8_sql) const;

 private:
  void Script(const std::string& command) const;

  TempDir state_;
  int port_;
};

// Stops the process (SIGSTOP) at a moment when it sleeps the pause after an
// imported line (between two lines, with no transaction of its own open) and
// `wanted`, asked while it is stopped, holds. The caller resumes it with
// SIGCONT.
void StopInPause(pid_t pid, const std::function<bool()>& wanted);

// The local date, days from today, as the event log names its day
// directories (YYYY_MM_DD).
std::string LocalDay(int days_from_today);

// The CPU time the process has used so far.
std::chrono::milliseconds CpuTime(pid_t pid);

// The read position of the process in the file at `path`, from
// /proc/<pid>/fdinfo; -1 when it has the file not open.
std::int64_t ReadPosition(pid_t pid, const std::string& path);

}  // namespace utimport
