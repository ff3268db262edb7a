// The event log cannot be written (Logs beside the executable is in the
// way, the disk is full). Logging never stops an import: the run goes to its
// end as usual, rejects to import.log as usual, and ends with its usual exit
// code. No entry is lost without a word: each one that its hour file cannot
// take goes to standard error instead, after one notice that names the file
// and the system's reason. And two runs that make the log's directories at
// the same moment both write their entries into them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "tests/faults/FaultSupport.h"
#include "tests/support/CaseName.h"
#include "tests/support/FileText.h"
#include "tests/support/ProcessRun.h"
#include "tests/support/RunSummary.h"
#include "tests/support/TestDatabase.h"

#ifndef UT_MKDIR_RACE_SHIM
#error "UT_MKDIR_RACE_SHIM must name the preloaded library of the mkdir race"
#endif

namespace utimport {

namespace {

using utimport::operator<<;  // cases print as their names (tests/support/CaseName.h)

namespace fs = std::filesystem;

// Every hour file of today and tomorrow (should the run pass midnight)
// leads to /dev/full, where every write fails as on a full disk.
void PlaceFullDisk(const std::string& logs) {
  for (int day = 0; day <= 1; ++day) {
    const std::string dir = logs + "/" + LocalDay(day);
    fs::create_directories(dir);
    for (int hour = 0; hour < 24; ++hour) {
      char name[32];
      std::snprintf(name, sizeof name, "/%02d_utimport.log", hour);
      fs::create_symlink("/dev/full", dir + name);
    }
  }
}

// What the notice names as the place that cannot be written.
enum class Unwritable {
  kLogs,          // Logs itself cannot be made
  kDayDirectory,  // the day's directory cannot be made
  kHourFile,      // the hour file cannot be written
};

struct LogObstacle {
  const char* name;
  bool needs_permission_bits;  // root is not stopped by it
  void (*place)(const std::string& logs);
  Unwritable unwritable;
  const char* system_text;  // the system's reason
};

const LogObstacle kLogObstacles[] = {
    {"LogsIsAFile", false, [](const std::string& logs) { std::ofstream(logs) << "not a directory"; }, Unwritable::kLogs,
     "File exists"},
    {"LogsLeadsNowhere", false, [](const std::string& logs) { fs::create_symlink(logs + "-gone/Logs", logs); },
     Unwritable::kLogs, "File exists"},
    {"LogsReadOnly", true,
     [](const std::string& logs) {
       fs::create_directory(logs);
       fs::permissions(logs, fs::perms::owner_read | fs::perms::owner_exec, fs::perm_options::replace);
     },
     Unwritable::kDayDirectory, "Permission denied"},
    {"DiskFull", false, PlaceFullDisk, Unwritable::kHourFile, "No space left on device"},
};

const std::string kNoticeStart = "Не удалось записать журнал событий в файл \"";
const std::string kNoticeEnd = "): записи журнала идут в стандартный поток ошибок";

// Standard error of a run whose log went there: the notice, the entries as
// the log would have held them, and the summary, each line ending in LF.
struct FallbackOutput {
  std::string notice;
  Entries entries;
  std::string summary;  // with its line end
};

FallbackOutput SplitFallbackOutput(const std::string& errors) {
  FallbackOutput out;
  if (errors.size() < 2) return out;
  const size_t notice_end = errors.find('\n');
  const size_t summary_start = errors.rfind('\n', errors.size() - 2) + 1;
  if (notice_end == std::string::npos || summary_start <= notice_end + 1) return out;
  out.notice = errors.substr(0, notice_end);
  std::string entries;
  for (size_t i = notice_end + 1; i < summary_start - 1; ++i)
    entries += errors[i] == '\n' ? "\r\n" : std::string(1, errors[i]);
  out.entries = Messages(entries);
  out.summary = errors.substr(summary_start);
  return out;
}

// Whether name has the form of an hour file below Logs/, day and hour
// being whatever the clock said.
bool IsHourFileName(const std::string& name) {
  const std::string form = "dddd_dd_dd/dd_utimport.log";  // d: a digit
  if (name.size() != form.size()) return false;
  for (size_t i = 0; i < form.size(); ++i)
    if (form[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(name[i])) : name[i] != form[i]) return false;
  return true;
}

size_t Occurrences(const std::string& text, const std::string& what) {
  size_t count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

// Import 4 over three lines, of which the second lacks its number.
class EventLogTest : public FaultTest {
 protected:
  EventLogTest() : FaultTest(BlockedNumbersImport(3)) {
    import.lines[1] = ";1";
    base.Exec(DefinitionSql(import, Input(), 0));
    WriteInput(Input(), import.lines);
    copy.WriteIni(IniText(base.path()));
  }

  ~EventLogTest() override {
    std::error_code ignored;
    fs::permissions(Logs(), fs::perms::owner_all, fs::perm_options::add, ignored);
  }

  std::string Logs() const { return app.path() + "/Logs"; }
  // The directory as the program names it: its real path.
  std::string RealDir() const { return fs::canonical(app.path()).string(); }

  // Standard error in UTF-8.
  RunResult Run(RunOptions options = {}) {
    options.env.push_back("LC_ALL=C.UTF-8");
    return copy.Run({"4"}, options);
  }
};

class EventLogObstacleTest : public EventLogTest, public ::testing::WithParamInterface<LogObstacle> {};

TEST_P(EventLogObstacleTest, RunGoesToItsEndWithItsLogOnStandardError) {
  const LogObstacle& c = GetParam();
  if (c.needs_permission_bits && geteuid() == 0) GTEST_SKIP() << "permission bits do not stop root";
  // What the log holds when it can be written.
  const RunResult written = Run();
  ASSERT_EQ(written.exit_code, 1) << copy.last_output();
  const Entries logged = Messages(copy.LogUtf8());
  base.Exec("DELETE FROM tbBadPhones;");
  copy.ClearLogs();

  c.place(Logs());
  const RunResult r = Run();
  EXPECT_EQ(r.exit_code, 1) << copy.last_output();  // to the end, with the rejected line
  EXPECT_EQ(r.log, "");
  EXPECT_EQ(copy.ImportLog(), ";1\r\n");
  EXPECT_EQ(base.QueryText(import.footprint_query), "5550001|1\n5550003|1");

  // One notice, naming the hour file and why it could not be written.
  EXPECT_EQ(Occurrences(r.errors, kNoticeStart), 1u) << r.errors;
  const FallbackOutput out = SplitFallbackOutput(r.errors);
  ASSERT_EQ(out.notice.rfind(kNoticeStart, 0), 0u) << r.errors;
  const size_t file_start = kNoticeStart.size();
  const std::string file = out.notice.substr(file_start, out.notice.find('"', file_start) - file_start);
  const std::string logs = RealDir() + "/Logs/";
  ASSERT_EQ(file.rfind(logs, 0), 0u) << out.notice;
  EXPECT_TRUE(IsHourFileName(file.substr(logs.size()))) << file;
  const std::string about = c.unwritable == Unwritable::kLogs           ? RealDir() + "/Logs: "
                            : c.unwritable == Unwritable::kDayDirectory ? file.substr(0, logs.size() + 10) + ": "
                                                                        : "";
  EXPECT_EQ(out.notice, kNoticeStart + file + "\" (" + about + c.system_text + kNoticeEnd);
  // Every entry, as the log would have held it, and the summary last.
  EXPECT_EQ(out.entries, logged);
  EXPECT_EQ(out.summary, ExpectedSummary(copy, 3, 1));
  EXPECT_NE(out.summary.find("журнал событий в файл не записан"), std::string::npos) << out.summary;
}

INSTANTIATE_TEST_SUITE_P(Faults, EventLogObstacleTest, ::testing::ValuesIn(kLogObstacles), CaseName());

// With import.log in the way as well, the run ends at the failed line, and
// the exit code says so where no log can.
TEST_F(EventLogTest, NeitherLogWritableLeavesExitCode3) {
  kLogObstacles[0].place(Logs());
  fs::create_directory(app.path() + "/import.log");
  const RunResult r = Run();
  EXPECT_EQ(r.exit_code, 3) << copy.last_output();
  EXPECT_EQ(r.log, "");
  // Standard error still tells why, for the scheduler's mail or journal.
  EXPECT_NE(r.errors.find("ERROR:\"Не удалось открыть файл"), std::string::npos) << r.errors;
  EXPECT_NE(r.errors.find("(импорт прерван на строке № 2)"), std::string::npos) << r.errors;
  // The failure of the run is there once, not again as a dropped entry;
  // exit code 3 has no summary.
  EXPECT_EQ(Occurrences(r.errors, "ERROR:"), 1u) << r.errors;
  EXPECT_EQ(Occurrences(r.errors, "Итог:"), 0u) << r.errors;
  EXPECT_EQ(base.QueryText(import.footprint_query), "5550001|1");
}

// Another run makes Logs and the day's directory between this run's look
// for them and its own mkdir(), which then fails with EEXIST: the run takes
// the directories that are there and writes every entry into its hour file.
// The preloaded shim makes the race certain for every directory of the log.
TEST_F(EventLogTest, DirectoriesMadeByAnotherRunAtTheSameMomentAreUsed) {
  const std::string record = app.path() + "/made-ahead.txt";
  RunOptions options;
  options.env = PreloadedShim(UT_MKDIR_RACE_SHIM);
  options.env.push_back("UT_MKDIR_RACE_RECORD=" + record);
  const RunResult r = Run(options);
  EXPECT_EQ(r.exit_code, 1) << copy.last_output();

  const std::vector<std::string> files = copy.LogFiles();
  ASSERT_FALSE(files.empty()) << r.errors;
  std::string made_ahead = RealDir() + "/Logs\n";
  for (const std::string& file : files) {
    const std::string day = RealDir() + "/Logs/" + file.substr(0, file.find('/')) + "\n";
    if (made_ahead.find(day) == std::string::npos) made_ahead += day;
  }
  EXPECT_EQ(FileText(record), made_ahead);

  const Entries m = Messages(copy.LogUtf8());
  ASSERT_EQ(m.size(), 5u) << copy.LogUtf8();
  EXPECT_EQ(m[0], ConnectedMessage(base.path()));
  EXPECT_EQ(m[1], StartedMessage(import.import_name));
  EXPECT_TRUE(StartsWith(m[2], LineFailurePrefix(2))) << m[2];
  EXPECT_EQ(m[3], FinishedMessage(import.import_name, 3, 1));
  EXPECT_EQ(m[4], kDisconnected);
  // Nothing fell back to standard error: the summary alone is there.
  EXPECT_EQ(r.errors, ExpectedSummary(copy, 3, 1));
}

}  // namespace

}  // namespace utimport
