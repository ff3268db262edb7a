// import.log cannot take a failed line. The run cannot keep its promise for
// that line any more, so it ends there: the line's work is rolled back, the
// last entry of the event log names the line and the reason, the exit code
// is 3, and no later line is touched. The obstacles are ones that stop root
// as well as an ordinary user, except the two that only permission bits
// make, which root passes through.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include "tests/faults/FaultSupport.h"
#include "tests/support/CaseName.h"
#include "tests/support/FileText.h"
#include "tests/support/ProcessRun.h"
#include "tests/support/RunSummary.h"
#include "tests/support/TestDatabase.h"
#include "text/Cp1251.h"

namespace utimport {

namespace {

using utimport::operator<<;  // cases print as their names (tests/support/CaseName.h)

namespace fs = std::filesystem;

constexpr int kLines = 4;
constexpr int kFailingLine = 2;
const char* const kEarlier = "line of an earlier run\r\n";

struct Obstacle {
  const char* name;
  bool needs_permission_bits;  // root is not stopped by it
  bool fails_on_write;         // the file opens, the write fails
  int error;                   // errno the program meets
  // Puts the obstacle in place in the program's directory.
  void (*place)(const std::string& dir);
  // Whether the obstacle is still as it was placed, untouched.
  bool (*intact)(const std::string& dir);
};

std::string LogPath(const std::string& dir) { return dir + "/import.log"; }

const Obstacle kObstacles[] = {
    {"IsADirectory", false, false, EISDIR, [](const std::string& dir) { fs::create_directory(LogPath(dir)); },
     [](const std::string& dir) { return fs::is_directory(LogPath(dir)) && fs::is_empty(LogPath(dir)); }},
    {"InAMissingDirectory", false, false, ENOENT,
     [](const std::string& dir) { fs::create_symlink(dir + "/gone/import.log", LogPath(dir)); },
     [](const std::string& dir) { return fs::is_symlink(LogPath(dir)) && !fs::exists(dir + "/gone"); }},
    {"OnAFullDisk", false, true, ENOSPC, [](const std::string& dir) { fs::create_symlink("/dev/full", LogPath(dir)); },
     [](const std::string& dir) { return fs::read_symlink(LogPath(dir)) == "/dev/full"; }},
    {"ReadOnlyFile", true, false, EACCES,
     [](const std::string& dir) {
       std::ofstream(LogPath(dir), std::ios::binary) << kEarlier;
       fs::permissions(LogPath(dir), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
     },
     [](const std::string& dir) { return FileText(LogPath(dir)) == kEarlier; }},
    {"ReadOnlyDirectory", true, false, EACCES,
     [](const std::string& dir) {
       fs::create_directory(dir + "/Logs");  // the event log is not what this case is about
       fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec, fs::perm_options::replace);
     },
     [](const std::string& dir) { return !fs::exists(LogPath(dir)); }},
};

class RejectedLinesFileTest : public FaultTest, public ::testing::WithParamInterface<Obstacle> {
 protected:
  RejectedLinesFileTest() : FaultTest(SubscribersImport(kLines)) {
    base.Exec(DefinitionSql(import, Input(), 0) + FailTriggerSql(import, import.gate_values[kFailingLine - 1]));
    WriteInput(Input(), import.lines);
    copy.WriteIni(IniText(base.path()));
  }

  ~RejectedLinesFileTest() override {
    // TempDir must be able to remove what the case made read-only.
    std::error_code ignored;
    fs::permissions(app.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  }
};

TEST_P(RejectedLinesFileTest, RunEndsAtTheLineAfterItsRollback) {
  const Obstacle& obstacle = GetParam();
  if (obstacle.needs_permission_bits && geteuid() == 0) GTEST_SKIP() << "permission bits do not stop root";
  obstacle.place(app.path());

  const RunResult r = copy.Run({"1"});
  EXPECT_EQ(r.exit_code, 3) << copy.last_output();
  const Entries m = Messages(Utf8(r.log));
  ASSERT_EQ(m.size(), 5u) << ::testing::PrintToString(m);
  EXPECT_EQ(m[0], ConnectedMessage(base.path()));
  EXPECT_EQ(m[1], StartedMessage(import.import_name));
  EXPECT_TRUE(StartsWith(m[2], LineFailurePrefix(kFailingLine)) &&
              m[2].find("fault injected by the test") != std::string::npos)
      << m[2];
  EXPECT_EQ(m[3], kDisconnected);
  // No finish message: the last word is the failure, with the line it
  // stopped at.
  const std::string failure = obstacle.fails_on_write ? "Ошибка записи в файл \"" : "Не удалось открыть файл \"";
  EXPECT_EQ(m[4], "ERROR:\"" + failure + LogPath(app.path()) + "\": " + std::strerror(obstacle.error) +
                      " (импорт прерван на строке № " + std::to_string(kFailingLine) + ")\"" +
                      Continuing("utimport --from-line " + std::to_string(kFailingLine) + " 1"));

  EXPECT_TRUE(obstacle.intact(app.path()));
  // Line 1 committed; line 2 had written its account and tbGts row before
  // its telephone insert failed, and none of it remains; lines 3 and 4 were
  // never read.
  EXPECT_EQ(base.QueryText(import.footprint_query), import.footprint(kFailingLine - 1));
}

INSTANTIATE_TEST_SUITE_P(Faults, RejectedLinesFileTest, ::testing::ValuesIn(kObstacles), CaseName());

}  // namespace

}  // namespace utimport
