#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <ostream>
#include <vector>

#include "LogTestSupport.h"
#include "log/HourlyFileLog.h"
#include "tests/support/CaseName.h"
#include "text/Cp1251.h"

namespace utimport {

namespace {

using utimport::operator<<;  // cases print as their names (tests/support/CaseName.h)

namespace fs = std::filesystem;

// The pattern the program uses, with a temporary directory in place of the
// executable's and "prog" as its name.
std::string HourlyPattern(const TempDir& dir) {
  return "\"" + (dir / "") + "Logs/\"YYYY\"_\"MM\"_\"DD\"/\"HH\"_prog.log\"";
}

class HourlyLogTest : public ::testing::Test {
 protected:
  HourlyLogTest() : log(HourlyPattern(dir), clock.Function()) { log.SetTimeSeparator(':'); }

  bool WriteAt(const LocalDateTime& t, const std::string& message) {
    clock.now = t;
    return log.Write(message);
  }

  // Every regular file under Logs/, by its path relative to Logs/.
  std::map<std::string, std::string> LogFiles() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir / "Logs")) {
      if (entry.is_regular_file()) {
        files[fs::relative(entry.path(), dir / "Logs").string()] = FileText(entry.path());
      }
    }
    return files;
  }

  TempDir dir;
  ManualClock clock;
  HourlyFileLog log;
};

struct TimedWrite {
  LocalDateTime time;
  const char* message;
};

struct HourlyCase {
  const char* name;
  std::vector<TimedWrite> writes;
  std::map<std::string, std::string> files;
};

const HourlyCase kHourlyCases[] = {
    {"SameHourSameFile",
     {{{2006, 5, 31, 14, 5, 9, 0}, "a"}, {{2006, 5, 31, 14, 59, 59, 999}, "b"}},
     {{"2006_05_31/14_prog.log", "14:05:09 a\r\n14:59:59 b\r\n"}}},
    {"NextHourNewFileInTheSameDay",
     {{{2006, 5, 31, 14, 5, 9, 0}, "a"}, {{2006, 5, 31, 15, 0, 0, 0}, "b"}},
     {{"2006_05_31/14_prog.log", "14:05:09 a\r\n"}, {"2006_05_31/15_prog.log", "15:00:00 b\r\n"}}},
    {"AfterMidnightNewDayAndHourZero",
     {{{2006, 5, 31, 23, 59, 59, 0}, "a"}, {{2006, 6, 1, 0, 0, 1, 0}, "b"}},
     {{"2006_05_31/23_prog.log", "23:59:59 a\r\n"}, {"2006_06_01/00_prog.log", "00:00:01 b\r\n"}}},
    {"BackToAnEarlierHourAppends",
     {{{2006, 5, 31, 9, 0, 0, 0}, "a"}, {{2006, 5, 31, 10, 0, 0, 0}, "b"}, {{2006, 5, 31, 9, 30, 0, 0}, "c"}},
     {{"2006_05_31/09_prog.log", "09:00:00 a\r\n09:30:00 c\r\n"}, {"2006_05_31/10_prog.log", "10:00:00 b\r\n"}}},
};

class HourlyFilesTest : public HourlyLogTest, public ::testing::WithParamInterface<HourlyCase> {};

TEST_P(HourlyFilesTest, EntriesGoToTheFileOfTheirDayAndHour) {
  for (const TimedWrite& w : GetParam().writes) ASSERT_TRUE(WriteAt(w.time, w.message));
  EXPECT_EQ(LogFiles(), GetParam().files);
}

INSTANTIATE_TEST_SUITE_P(Clocks, HourlyFilesTest, ::testing::ValuesIn(kHourlyCases), CaseName());

TEST_F(HourlyLogTest, NothingIsCreatedBeforeTheFirstWrite) { EXPECT_FALSE(Exists(dir / "Logs")); }

TEST_F(HourlyLogTest, FailedDirectoryCreationDropsTheEntryAndIsRetried) {
  { std::ofstream obstacle(dir / "Logs"); }  // a file where the directory belongs

  EXPECT_FALSE(WriteAt({2006, 5, 31, 14, 5, 9, 0}, "dropped"));
  EXPECT_EQ(log.GetFileName(), "");

  fs::remove(dir / "Logs");
  EXPECT_TRUE(WriteAt({2006, 5, 31, 14, 6, 0, 0}, "written"));
  EXPECT_EQ(LogFiles(), (std::map<std::string, std::string>{{"2006_05_31/14_prog.log", "14:06:00 written\r\n"}}));
}

// The dropped entry names the hour file it was meant for; the reason names
// the directory that could not be made.
TEST_F(HourlyLogTest, FailedDirectoryCreationTellsTheHandlerWhy) {
  { std::ofstream obstacle(dir / "Logs"); }
  std::vector<DroppedEntry> dropped;
  log.SetDroppedEntryHandler([&](const DroppedEntry& d) { dropped.push_back(d); });

  EXPECT_FALSE(WriteAt({2006, 5, 31, 14, 5, 9, 0}, "dropped"));
  ASSERT_EQ(dropped.size(), 1u);
  EXPECT_EQ(dropped[0].file, dir / "Logs/2006_05_31/14_prog.log");
  EXPECT_EQ(dropped[0].reason, dir / "Logs: File exists");
  EXPECT_EQ(dropped[0].entry, "14:05:09 dropped\r\n");
}

TEST_F(HourlyLogTest, FilesWrittenInTheOrderOfTheirFirstEntry) {
  ASSERT_TRUE(WriteAt({2006, 5, 31, 14, 0, 0, 0}, "a"));
  ASSERT_TRUE(WriteAt({2006, 5, 31, 15, 0, 0, 0}, "b"));
  ASSERT_TRUE(WriteAt({2006, 5, 31, 14, 30, 0, 0}, "c"));
  EXPECT_EQ(log.FilesWritten(),
            (std::vector<std::string>{dir / "Logs/2006_05_31/14_prog.log", dir / "Logs/2006_05_31/15_prog.log"}));
}

TEST_F(HourlyLogTest, DayDirectoryRemovedDuringTheHourLosesThatHourOnly) {
  ASSERT_TRUE(WriteAt({2006, 5, 31, 10, 0, 0, 0}, "first"));
  fs::remove_all(dir / "Logs/2006_05_31");

  // The name has not changed, so the directory is not looked at again.
  EXPECT_FALSE(WriteAt({2006, 5, 31, 10, 30, 0, 0}, "lost"));
  EXPECT_FALSE(Exists(dir / "Logs/2006_05_31"));

  EXPECT_TRUE(WriteAt({2006, 5, 31, 11, 0, 0, 0}, "back"));
  EXPECT_EQ(LogFiles(), (std::map<std::string, std::string>{{"2006_05_31/11_prog.log", "11:00:00 back\r\n"}}));
}

// Lets a test put a name of its choice into the cache of the current file.
class CachedNameLog : public HourlyFileLog {
 public:
  using HourlyFileLog::HourlyFileLog;
  void SetCachedName(std::string name) { log_file_name_ = std::move(name); }
};

struct CaseCase {
  const char* name;
  std::string formatted;  // the file part of the name the pattern gives
  std::string cached;     // the same in other letter case
};

const CaseCase kCaseCases[] = {
    {"Latin", "app_14.log", "APP_14.LOG"},
    {"Cyrillic", Win1251("журнал_14.log"), Win1251("ЖУРНАЛ_14.log")},
};

class LetterCaseTest : public ::testing::TestWithParam<CaseCase> {};

TEST_P(LetterCaseTest, NameDifferingOnlyInLetterCaseIsTheSameFile) {
  TempDir dir;
  std::string file_name = GetParam().formatted;
  std::string pattern = "\"" + (dir / "") + file_name.replace(file_name.find("14"), 2, "\"HH\"") + "\"";
  ManualClock clock;
  CachedNameLog log(pattern, clock.Function());
  log.SetTimeSeparator(':');
  log.SetCachedName(dir / GetParam().cached);

  ASSERT_TRUE(log.Write("entry"));
  EXPECT_EQ(FileText(dir / GetParam().cached), "14:05:09 entry\r\n");
  EXPECT_FALSE(Exists(dir / GetParam().formatted));
}

INSTANTIATE_TEST_SUITE_P(Names, LetterCaseTest, ::testing::ValuesIn(kCaseCases), CaseName());

}  // namespace

}  // namespace utimport
