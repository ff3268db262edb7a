// Runs at the same time, as overlapping scheduler entries start them: one
// run per import number (a second run of the same number ends at once and
// changes nothing; a killed run leaves no lock behind), and runs of
// different numbers side by side, whose entries in the shared hourly log
// file all arrive whole. The runs go through the server, which admits more
// than one process to the database.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <vector>

#include "tests/support/Polling.h"
#include "tests/support/ProcessRun.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TextHelpers.h"
#include "text/Cp1251.h"

namespace utimport {

namespace {

namespace fs = std::filesystem;

const std::string kDisconnected = "Отключение от БД  успешно";

std::string Field(int import, const char* name, int index, int required) {
  return "INSERT INTO tbExportFields (ExportID, FieldNameEng, FieldIndex, Required, BaseTable) VALUES (" +
         std::to_string(import) + ", '" + name + "', " + std::to_string(index) + ", " + std::to_string(required) +
         ", 0);\n";
}

// Import 4 (blocked numbers) and import 6 (activation) on one database
// through the server, each with its own input file, the program installed
// beside them with Protocol 1.
class ConcurrentRunsTest : public ::testing::Test {
 protected:
  ConcurrentRunsTest() : copy(base.dir()) {
    base.Exec(
        "INSERT INTO DBOptions (OptionName, DefaultValue) VALUES ('KCNAME', '3');\n"
        "INSERT INTO DBOptions (OptionName, DefaultValue) VALUES ('TARIFPOLITIC', '1');\n"
        "INSERT INTO tbExport (ExportID, ExportName, Divider, SleepPause, FileName) VALUES "
        "(4, 'Блокировки', 59, 0, '" +
        Input(4) +
        "');\n"
        "INSERT INTO tbExport (ExportID, ExportName, Divider, SleepPause, FileName) VALUES "
        "(6, 'Активация', 59, 0, '" +
        Input(6) + "');\n" + Field(4, "NUMBERA", 1, 1) + Field(4, "STATUS", 2, 0) + Field(6, "ACCOUNTID", 1, 1) +
        Field(6, "FIRSTACCESS", 2, 0) + Field(6, "STARTTIME", 3, 0) + Field(6, "DAYSLIMIT", 4, 0));
    server = base.ServerPath();
    copy.WriteIni(IniText(server, SysdbaPassword()));
  }

  std::string Input(int import) const { return base.dir() + "/input" + std::to_string(import) + ".txt"; }

  void WriteInput(int import, const std::string& line, int times) const {
    std::ofstream out(Input(import), std::ios::binary | std::ios::trunc);
    for (int i = 0; i < times; ++i) out << line << "\r\n";
  }

  std::string Blocked() const { return base.QueryText("SELECT NumberA FROM tbBadPhones ORDER BY 1;"); }

  // Stops the run between two entries of its log. An entry is in the file a
  // moment before its writer lets the file go: a run stopped in that moment
  // would keep every other writer of the file waiting, and their entries
  // would be dropped after the wait.
  void StopBetweenEntries(pid_t pid) const {
    StopWhen(
        pid, [&] { return !AnyLogFileLocked(); }, "the run is stopped with its log let go");
  }

  bool AnyLogFileLocked() const {
    for (const std::string& name : copy.LogFiles()) {
      const int fd = open((copy.dir() + "/Logs/" + name).c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0) continue;
      const bool locked = flock(fd, LOCK_EX | LOCK_NB) != 0;
      close(fd);  // releases the lock taken here, if any
      if (locked) return true;
    }
    return false;
  }

  TestDatabase base;
  InstalledCopy copy;
  std::string server;
};

// The second run of a number, while the first one is in the middle of its
// file: it ends at once, names the first run, and touches nothing.
// A second run of the same import, or a check of it, while the first one
// goes on: refused at once, touching nothing.
TEST_F(ConcurrentRunsTest, SecondRunOfTheSameImportEndsAtOnce) {
  struct Case {
    std::vector<std::string> args;
    const char* mark;  // at the end of the refusal's first line
  };
  const Case cases[] = {{{"4"}, ""}, {{"--check", "4"}, " [проверка]"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    base.Exec("DELETE FROM tbBadPhones; UPDATE tbExport SET SleepPause = 300 WHERE ExportID = 4;");
    copy.ClearLogs();
    std::ofstream(Input(4), std::ios::binary | std::ios::trunc) << "5550001;1\r\n5550002;1\r\n5550003;1\r\n;1\r\n";
    InstalledCopy second(base.dir());  // the same program, started again
    RunResult second_run{};
    pid_t first_pid = 0;
    RunOptions options;
    options.after_start = [&](pid_t pid) {
      first_pid = pid;
      WaitForLog(copy, "Импорт \"Блокировки\" стартовал");
      // The first run held where it stands, in the middle of its file, for
      // as long as the second one runs.
      StopBetweenEntries(pid);
      second_run = second.Run(c.args);
      kill(pid, SIGCONT);
    };
    const RunResult first = copy.Run({"4"}, options);

    EXPECT_EQ(second_run.exit_code, 3) << second.last_output();
    const std::string refused = "ERROR:Импорт 4 уже выполняется другим процессом (файл блокировки \"" + copy.dir() +
                                "/import-4.lock\", процесс " + std::to_string(first_pid) +
                                "): этот запуск завершен, ничего не изменив" + c.mark;
    EXPECT_EQ(second_run.errors, refused + "\n");
    // The first run went on undisturbed to its end; the second one's only
    // entry is its refusal (after a check's first entry; it never
    // connected: with Protocol 1 that would have been logged).
    EXPECT_EQ(first.exit_code, 1) << copy.last_output();
    const Entries m = Messages(Utf8(first.log));
    EXPECT_EQ(std::count(m.begin(), m.end(), refused), 1) << ::testing::PrintToString(m);
    EXPECT_EQ(std::count(m.begin(), m.end(), "Проверка файла: изменения не сохраняются"), *c.mark ? 1 : 0);
    EXPECT_EQ(std::count_if(m.begin(), m.end(), [](const std::string& e) { return e.starts_with("Подключение"); }), 1);
    EXPECT_EQ(copy.ImportLog(), ";1\r\n");
    EXPECT_EQ(second.CheckLog(), "");
    EXPECT_EQ(Blocked(), "5550001\n5550002\n5550003");
  }
}

// A run killed outright leaves its lock file behind, but not its lock: the
// system released it with the process.
TEST_F(ConcurrentRunsTest, KilledRunLeavesNoLockBehind) {
  base.Exec("UPDATE tbExport SET SleepPause = 300 WHERE ExportID = 4;");
  std::ofstream(Input(4), std::ios::binary) << "5550001;1\r\n5550002;1\r\n5550003;1\r\n";
  RunOptions options;
  options.after_start = [&](pid_t pid) {
    WaitForLog(copy, "Импорт \"Блокировки\" стартовал");
    kill(pid, SIGKILL);
  };
  EXPECT_EQ(copy.Run({"4"}, options).exit_code, 128 + SIGKILL);
  ASSERT_TRUE(fs::exists(copy.dir() + "/import-4.lock"));
  base.Exec("UPDATE tbExport SET SleepPause = 0 WHERE ExportID = 4;");
  EXPECT_EQ(copy.Run({"4"}).exit_code, 0) << copy.last_output();
  EXPECT_EQ(Blocked(), "5550001\n5550002\n5550003");
}

// Two imports at once write one hourly file; each entry waits for the
// other run's, and none is lost or broken.
TEST_F(ConcurrentRunsTest, DifferentImportsRunSideBySideAndKeepEveryEntry) {
  constexpr int kLines = 300;
  WriteInput(4, ";1", kLines);  // the number is required: every line is rejected
  WriteInput(6, ";", kLines);   // and so is the account
  InstalledCopy other(base.dir());
  auto blocked = std::async(std::launch::async, [&] { return copy.Run({"4"}); });
  auto activation = std::async(std::launch::async, [&] { return other.Run({"6"}); });
  const RunResult r4 = blocked.get();
  const RunResult r6 = activation.get();
  EXPECT_EQ(r4.exit_code, 1) << copy.last_output();
  EXPECT_EQ(r6.exit_code, 1) << other.last_output();

  // What each run writes; the last statement on the main query before the
  // lines tells the two runs' line entries apart.
  Entries expected;
  const struct {
    const char* name;
    const char* last_statement;
  } runs[] = {{"Блокировки", "SELECT DefaultValue FROM DBOptions WHERE OptionName='TARIFPOLITIC' "},
              {"Активация", "Select DEFAULTVALUE From DBOptions Where OPTIONNAME='KCNAME'"}};
  for (const auto& run : runs) {
    expected.push_back("Подключение к БД \"" + server + "\" успешно");
    expected.push_back(std::string("Импорт \"") + run.name + "\" стартовал");
    for (int k = 1; k <= kLines; ++k)
      expected.push_back("Ошибка при импорте строки № " + std::to_string(k) + "  Требуемое поле пустое в строке " +
                         std::to_string(k) + "\r\n" + run.last_statement + "\r\n");
    expected.push_back(std::string("Импорт \"") + run.name + "\" завершен. Импортировано: " + std::to_string(kLines) +
                       ". Ошибок: " + std::to_string(kLines) + ". ");
    expected.push_back(kDisconnected);
  }
  Entries written = Messages(copy.LogUtf8());
  std::sort(expected.begin(), expected.end());
  std::sort(written.begin(), written.end());
  EXPECT_EQ(written.size(), expected.size());
  const auto [missing, extra] = std::mismatch(expected.begin(), expected.end(), written.begin(), written.end());
  EXPECT_TRUE(missing == expected.end() && extra == written.end())
      << "entries lost or broken; first expected but missing: "
      << (missing == expected.end() ? std::string("none") : *missing);
}

}  // namespace

}  // namespace utimport
