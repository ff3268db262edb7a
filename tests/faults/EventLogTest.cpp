// The event log cannot be written (Logs beside the executable is in the
// way). Logging never stops an import: the run goes to its end as usual,
// rejects to import.log as usual, and ends with its usual exit code, which
// is then the only word it has for the scheduler.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include "tests/faults/FaultSupport.h"
#include "tests/support/CaseName.h"
#include "tests/support/ProcessRun.h"
#include "tests/support/TestDatabase.h"

namespace utimport {

namespace {

namespace fs = std::filesystem;

struct LogObstacle {
  const char* name;
  bool needs_permission_bits;  // root is not stopped by it
  void (*place)(const std::string& logs);
};

void PrintTo(const LogObstacle& c, std::ostream* os) { *os << c.name; }

const LogObstacle kLogObstacles[] = {
    {"LogsIsAFile", false, [](const std::string& logs) { std::ofstream(logs) << "not a directory"; }},
    {"LogsLeadsNowhere", false,
     [](const std::string& logs) { fs::create_symlink(logs + "-gone/Logs", logs); }},
    {"LogsReadOnly", true,
     [](const std::string& logs) {
       fs::create_directory(logs);
       fs::permissions(logs, fs::perms::owner_read | fs::perms::owner_exec, fs::perm_options::replace);
     }},
};

// Import 4 over three lines, of which the second lacks its number.
class EventLogTest : public ::testing::Test {
 protected:
  EventLogTest() : import(BlockedNumbersImport(3)), copy(app.path()) {
    import.lines[1] = ";1";
    base.Exec(DefinitionSql(import, base.dir() + "/input.txt", 0));
    WriteInput(base.dir() + "/input.txt", import.lines);
    copy.WriteIni("[DB]\r\nDBFile=" + base.path() + "\r\nDBUser=SYSDBA\r\nDBLang=WIN1251\r\nProtocol=1\r\n");
  }

  ~EventLogTest() override {
    std::error_code ignored;
    fs::permissions(Logs(), fs::perms::owner_all, fs::perm_options::add, ignored);
  }

  std::string Logs() const { return app.path() + "/Logs"; }

  TestDatabase base;
  TempDir app{"ut-faultapp"};
  FaultImport import;
  InstalledCopy copy;
};

class EventLogObstacleTest : public EventLogTest, public ::testing::WithParamInterface<LogObstacle> {};

TEST_P(EventLogObstacleTest, RunGoesToItsEndWithoutALog) {
  if (GetParam().needs_permission_bits && geteuid() == 0) GTEST_SKIP() << "permission bits do not stop root";
  GetParam().place(Logs());
  const RunResult r = copy.Run({"4"});
  EXPECT_EQ(r.exit_code, 1) << copy.last_output();  // to the end, with the rejected line
  EXPECT_EQ(r.log, "");
  EXPECT_EQ(copy.ImportLog(), ";1\r\n");
  EXPECT_EQ(base.QueryText(import.footprint_query), "5550001|1\n5550003|1");
}

INSTANTIATE_TEST_SUITE_P(Faults, EventLogObstacleTest, ::testing::ValuesIn(kLogObstacles), CaseName());

// With import.log in the way as well, the run ends at the failed line, and
// the exit code says so where no log can.
TEST_F(EventLogTest, NeitherLogWritableLeavesExitCode3) {
  kLogObstacles[0].place(Logs());
  fs::create_directory(app.path() + "/import.log");
  const RunResult r = copy.Run({"4"});
  EXPECT_EQ(r.exit_code, 3) << copy.last_output();
  EXPECT_EQ(r.log, "");
  // Standard error still tells why, for the scheduler's mail or journal.
  EXPECT_NE(r.errors.find("ERROR:\"Не удалось открыть файл"), std::string::npos) << r.errors;
  EXPECT_NE(r.errors.find("(импорт прерван на строке № 2)"), std::string::npos) << r.errors;
  EXPECT_EQ(base.QueryText(import.footprint_query), "5550001|1");
}

}  // namespace

}  // namespace utimport
