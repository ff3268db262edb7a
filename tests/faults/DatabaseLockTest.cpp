// One run per import number across installations: the program in two
// directories of its own (two machines, as far as the lock files beside
// them can tell), both on one database through a server. The database
// holds the lock of the import number: of two runs (or checks) started
// together exactly one imports and the other ends at once with exit code 3,
// naming the lock and its holder; a holder killed outright lets the number
// go with its connection; an account that may not lock the row runs
// unguarded and says so. Through a private server, which the gate spins in
// and whose users the tests may make.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "tests/faults/FaultSupport.h"
#include "tests/support/CaseName.h"
#include "tests/support/ProcessRun.h"
#include "tests/support/TestDatabase.h"
#include "text/Cp1251.h"

namespace utimport {

namespace {

using utimport::operator<<;  // cases print as their names (tests/support/CaseName.h)

namespace fs = std::filesystem;

constexpr int kLines = 3;
const char* const kCheckStarted = "Проверка файла: изменения не сохраняются";
const char* const kCheckMark = " [проверка]";

// The refusal of a run of import 4 while another holds it. The holder is
// described by the server: its transaction, and of its attachment what the
// refused run's user may see.
const char* const kRefusalHead =
    "ERROR:Импорт 4 уже выполняется в другом месте (блокировка строки tbExport с ExportID=4 в базе данных, "
    "ее держит транзакция ";
const char* const kRefusalTail = "): этот запуск завершен, ничего не изменив";

// The text with every run of digits as one '#': the numbers that the
// server gives (transactions, attachments, ports, the time) differ from
// run to run.
std::string DigitsMasked(const std::string& text) {
  std::string masked;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool digit = text[i] >= '0' && text[i] <= '9';
    if (!digit) {
      masked += text[i];
    } else if (i == 0 || text[i - 1] < '0' || text[i - 1] > '9') {
      masked += '#';
    }
  }
  return masked;
}

std::string HostName() {
  char name[256] = {};
  gethostname(name, sizeof name - 1);
  return name;
}

// The refusal naming the holder's transaction and attachment, its numbers
// masked (DigitsMasked): the copy in holder_dir, running as SYSDBA.
std::string RefusalNaming(const std::string& holder_dir, const std::string& mark) {
  const std::string program = fs::canonical(holder_dir).string() + "/utimport";
  return DigitsMasked(std::string(kRefusalHead) + "0: подключение 0, адрес 127.0.0.1/0, компьютер " + HostName() +
                      ", процесс 0 \"" + program + "\", пользователь SYSDBA, подключено 00.00.0000 00:00:00" +
                      kRefusalTail + mark);
}

// The holder's process as the refusal names it.
std::string HolderProcess(const std::string& holder_dir, pid_t holder_pid) {
  return ", процесс " + std::to_string(holder_pid) + " \"" + fs::canonical(holder_dir).string() + "/utimport\"";
}

template <typename T>
bool Ended(const std::future<T>& run) {
  return run.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

// Import 4 over three lines, its definition in a database of a private
// server, and the program installed twice: `copy` and `other`.
class DatabaseLockTest : public FaultTest {
 protected:
  DatabaseLockTest() : FaultTest(BlockedNumbersImport(kLines)), other(other_app.path()) {}

  // The definition with the given pause; with `gated`, the first line is
  // held inside the server until the test opens the gate.
  void Prepare(int sleep_pause, bool gated) {
    base.Exec(DefinitionSql(import, Input(), sleep_pause) +
              (gated ? GateTriggerSql(import, import.gate_values[0]) : ""));
    WriteInput(Input(), import.lines);
    base.ServerPath();  // hands the files to the server's user
    server = std::make_unique<PrivateServer>();
    db_file = server->Path(base.path());
    copy.WriteIni(IniOf("SYSDBA", SysdbaPassword()));
    other.WriteIni(IniOf("SYSDBA", SysdbaPassword()));
  }

  std::string Footprint() const { return server->QueryText(base.path(), import.footprint_query); }
  std::string Reached() const {
    return server->QueryText(base.path(), "select gen_id(FAULT_REACHED, 0) from rdb$database;");
  }
  void OpenGate() const { server->QueryText(base.path(), "select gen_id(FAULT_GATE, 1) from rdb$database;"); }
  int AttachmentsOf(pid_t pid) const {
    return std::stoi(server->QueryText(
        base.path(), "select count(*) from mon$attachments where mon$remote_pid = " + std::to_string(pid) + ";"));
  }

  // A user of the private server who may do everything an import does;
  // with_lock: and update tbExport, which locking its row takes.
  void CreateImportUser(const std::string& name, bool with_lock) const {
    server->Exec(base.path(), "CREATE USER " + name +
                                  " PASSWORD 'import-pw';\n"
                                  "SET TERM ^ ;\n"
                                  "EXECUTE BLOCK AS\n"
                                  "DECLARE VARIABLE s VARCHAR(300);\n"
                                  "BEGIN\n"
                                  "  FOR SELECT 'GRANT ALL ON ' || TRIM(RDB$RELATION_NAME) || ' TO " +
                                  name +
                                  "' FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0 INTO :s DO EXECUTE STATEMENT s;\n"
                                  "  FOR SELECT 'GRANT EXECUTE ON PROCEDURE ' || TRIM(RDB$PROCEDURE_NAME) || ' TO " +
                                  name +
                                  "' FROM RDB$PROCEDURES WHERE RDB$SYSTEM_FLAG = 0 INTO :s DO EXECUTE STATEMENT s;\n"
                                  "  FOR SELECT 'GRANT EXECUTE ON FUNCTION ' || TRIM(RDB$FUNCTION_NAME) || ' TO " +
                                  name +
                                  "' FROM RDB$FUNCTIONS WHERE RDB$SYSTEM_FLAG = 0 INTO :s DO EXECUTE STATEMENT s;\n"
                                  "  FOR SELECT 'GRANT USAGE ON GENERATOR ' || TRIM(RDB$GENERATOR_NAME) || ' TO " +
                                  name +
                                  "' FROM RDB$GENERATORS WHERE RDB$SYSTEM_FLAG = 0 INTO :s DO EXECUTE STATEMENT s;\n"
                                  "END^\n"
                                  "SET TERM ; ^\n"
                                  "COMMIT;\n" +
                                  (with_lock ? std::string() : "REVOKE UPDATE ON tbExport FROM " + name + ";\n"));
  }

  // import.ini of the database for a user of the server.
  std::string IniOf(const std::string& user, const std::string& password) const {
    return "[DB]\r\nDBFile=" + db_file + "\r\nDBUser=" + user + "\r\nDBPass=" + password +
           "\r\nDBLang=WIN1251\r\nProtocol=1\r\n";
  }

  TempDir other_app{"ut-otherapp"};
  InstalledCopy other;
  std::unique_ptr<PrivateServer> server;
  std::string db_file;
};

struct TogetherCase {
  const char* name;
  std::vector<std::string> args;
};

const TogetherCase kTogetherCases[] = {
    {"Runs", {"4"}},
    {"Checks", {"--check", "4"}},
};

class StartedTogetherTest : public DatabaseLockTest, public ::testing::WithParamInterface<TogetherCase> {};

// Both start at once; the one that locks first is held on its first line
// (the gate) until the other has ended, so that their runs overlap however
// the machine schedules them. Without the lock both would reach the gate.
TEST_P(StartedTogetherTest, ExactlyOneImportsAndTheOtherIsRefused) {
  Prepare(0, true);
  const std::vector<std::string>& args = GetParam().args;
  const bool check = args.front() == "--check";
  InstalledCopy* copies[2] = {&copy, &other};
  pid_t pids[2] = {0, 0};
  std::future<RunResult> runs[2];
  for (int i = 0; i < 2; ++i) {
    runs[i] = std::async(std::launch::async, [&, i] {
      RunOptions options;
      options.after_start = [&pids, i](pid_t pid) { pids[i] = pid; };
      return copies[i]->Run(args, options);
    });
  }
  WaitUntil([&] { return Ended(runs[0]) || Ended(runs[1]) || Reached() == "2"; },
            "one of the two ends, or both reach their first line");
  OpenGate();
  const RunResult results[2] = {runs[0].get(), runs[1].get()};

  const int refused = results[0].exit_code == 3 ? 0 : 1;
  const int holder = 1 - refused;
  ASSERT_EQ(results[refused].exit_code, 3) << copies[0]->last_output() << copies[1]->last_output();
  EXPECT_EQ(results[holder].exit_code, 0) << copies[holder]->last_output();
  const std::string mark = check ? kCheckMark : "";
  const Entries m = Messages(Utf8(results[refused].log));
  ASSERT_EQ(m.size(), check ? 4u : 3u) << ::testing::PrintToString(m);
  std::size_t k = 0;
  if (check) {
    EXPECT_EQ(m[k++], kCheckStarted);
  }
  EXPECT_EQ(m[k++], ConnectedMessage(db_file) + mark);
  const std::string refusal = m[k++];
  EXPECT_EQ(DigitsMasked(refusal), RefusalNaming(copies[holder]->dir(), mark));
  EXPECT_NE(refusal.find(HolderProcess(copies[holder]->dir(), pids[holder])), std::string::npos) << refusal;
  EXPECT_EQ(m[k++], kDisconnected + mark);
  EXPECT_EQ(results[refused].errors, refusal + "\n");
  EXPECT_EQ(copies[refused]->ImportLog(), "");
  EXPECT_EQ(copies[refused]->CheckLog(), "");
  // The holder went through its file once; a check leaves nothing.
  EXPECT_NE(Utf8(results[holder].log).find(FinishedMessage(import.import_name, kLines, 0)), std::string::npos)
      << Utf8(results[holder].log);
  EXPECT_EQ(Footprint(), import.footprint(check ? 0 : kLines));
}

INSTANTIATE_TEST_SUITE_P(Faults, StartedTogetherTest, ::testing::ValuesIn(kTogetherCases), CaseName());

// The holder killed (SIGKILL) between two lines: the system closes its
// socket, the server ends its attachment and with it the lock, and the next
// run, from the other directory, imports the file.
TEST_F(DatabaseLockTest, KilledHolderLetsTheNumberGo) {
  Prepare(60000, false);
  TempDir engine_locks{"ut-fblock"};  // of the killed program's own, should it open anything embedded
  RunResult refused{}, after_kill{};
  RunOptions options;
  options.env = {"FIREBIRD_LOCK=" + engine_locks.path()};
  options.after_start = [&](pid_t pid) {
    StopInPause(pid, [&] { return Footprint() == import.footprint(1); });
    refused = other.Run({"4"});  // the holder still holds it, stopped
    kill(pid, SIGKILL);
    WaitUntil([&] { return AttachmentsOf(pid) == 0; }, "the server ends the killed holder's attachment");
    server->Exec(base.path(), "UPDATE tbExport SET SleepPause = 0 WHERE ExportID = 4;");
    other.ClearLogs();
    after_kill = other.Run({"4"});
  };
  EXPECT_EQ(copy.Run({"4"}, options).exit_code, 128 + SIGKILL);
  EXPECT_EQ(refused.exit_code, 3) << refused.errors;
  EXPECT_TRUE(StartsWith(refused.errors, kRefusalHead)) << refused.errors;
  EXPECT_EQ(after_kill.exit_code, 0) << other.last_output();
  EXPECT_EQ(Messages(Utf8(after_kill.log)), (Entries{ConnectedMessage(db_file), StartedMessage(import.import_name),
                                                     FinishedMessage(import.import_name, kLines, 0), kDisconnected}));
  EXPECT_EQ(Footprint(), import.footprint(kLines));  // line 1 found again, not stored twice
}

// The refused run's user sees only its own attachments in the monitoring
// tables: the refusal names the holder's transaction alone.
TEST_F(DatabaseLockTest, HolderOfAnotherUserIsNamedByItsTransaction) {
  Prepare(0, true);
  CreateImportUser("IMPORTER", true);
  other.WriteIni(IniOf("IMPORTER", "import-pw"));
  RunResult refused{};
  RunOptions options;
  options.after_start = [&](pid_t) {
    WaitUntil([&] { return Reached() == "1"; }, "the holder reaches its first line");
    refused = other.Run({"4"});
    OpenGate();
  };
  EXPECT_EQ(copy.Run({"4"}, options).exit_code, 0) << copy.last_output();
  EXPECT_EQ(refused.exit_code, 3) << other.last_output();
  EXPECT_EQ(DigitsMasked(refused.errors), DigitsMasked(std::string(kRefusalHead) + "0" + kRefusalTail + "\n"));
  EXPECT_EQ(Footprint(), import.footprint(kLines));
}

// An account that may not update tbExport cannot lock its row: the run
// says so and imports, as it could before runs locked their number.
TEST_F(DatabaseLockTest, AccountThatMayNotLockRunsUnguardedAndSaysSo) {
  Prepare(0, false);
  CreateImportUser("READER", false);
  copy.WriteIni(IniOf("READER", "import-pw"));
  const RunResult r = copy.Run({"4"});
  EXPECT_EQ(r.exit_code, 0) << copy.last_output();
  const Entries m = Messages(Utf8(r.log));
  ASSERT_EQ(m.size(), 5u) << ::testing::PrintToString(m);
  EXPECT_TRUE(StartsWith(m[1], "Не удалось взять блокировку импорта 4 в базе данных (строка tbExport с ExportID=4: "))
      << m[1];
  EXPECT_NE(m[1].find("no permission for UPDATE access to TABLE TBEXPORT"), std::string::npos) << m[1];
  EXPECT_TRUE(EndsWith(m[1],
                       "): импорт выполняется без защиты от второго запуска с другого компьютера или из "
                       "другого каталога"))
      << m[1];
  EXPECT_EQ(Footprint(), import.footprint(kLines));
}

}  // namespace

}  // namespace utimport
