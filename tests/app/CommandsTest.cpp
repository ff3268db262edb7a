// The operator's commands as signals to a running import: stop (SIGUSR1, and
// SIGHUP when the terminal closes), unload (SIGUSR2), and both at once
// (SIGINT, SIGTERM). Each run imports ten
// blocked numbers with a pause of 300 ms after every line, so that a signal
// sent once the run has started lands while lines are still left; the tests
// judge by counts, never by time.
#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/support/CaseName.h"
#include "tests/support/Polling.h"
#include "tests/support/ProcessRun.h"
#include "tests/support/RunSummary.h"
#include "tests/support/TestDatabase.h"

namespace utimport {

namespace {

using utimport::operator<<;  // cases print as their names (tests/support/CaseName.h)

constexpr int kLines = 10;
const std::string kStarted = "Импорт \"Блокировки\" стартовал";
const std::string kFinished = "Импорт \"Блокировки\" завершен. Импортировано: ";
const std::string kDisconnected = "Отключение от БД  успешно";
// Followed by the number of the last line taken.
const std::string kStoppedAfterLine = "Импорт остановлен командой после строки № ";

std::string Number(int i) { return std::to_string(1000 + i); }

// The numbers of lines 1 to n, as the table lists them.
std::string FirstNumbers(int n) {
  std::string text;
  for (int i = 1; i <= n; ++i) text += (i > 1 ? "\n" : "") + Number(i);
  return text;
}

struct SignalCase {
  const char* name;
  std::vector<int> signals;  // sent in this order once the run has started
  bool last_after_finish;    // the last one only once the finish message is written
  bool stops;                // whether the run ends before the end of the file
};

class CommandsTest : public ::testing::TestWithParam<SignalCase> {
 protected:
  void SetUp() override {
    const std::string input = db.dir() + "/blocked.txt";
    std::ofstream out(input, std::ios::binary);
    for (int i = 1; i <= kLines; ++i) out << Number(i) << ";1\r\n";
    out.close();
    db.Exec(
        "INSERT INTO DBOptions(OptionName,DefaultValue) VALUES('TARIFPOLITIC','7');\n"
        "INSERT INTO tbExport(ExportID,ExportName,Divider,SleepPause,FileName) VALUES(4,'Блокировки',59,300,'" +
        input +
        "');\n"
        "INSERT INTO tbExportFields(ExportID,FieldNameEng,FieldIndex,Required,BaseTable) VALUES(4,'NUMBERA',1,1,0);\n"
        "INSERT INTO tbExportFields(ExportID,FieldNameEng,FieldIndex,Required,BaseTable) VALUES(4,'STATUS',2,0,0);\n");
    copy.WriteIni("[DB]\nDBFile=" + db.path() + "\nDBUser=SYSDBA\nDBLang=WIN1251\nProtocol=1\n");
  }

  TestDatabase db;
  InstalledCopy copy{db.dir()};
};

TEST_P(CommandsTest, SignalDuringARun) {
  const SignalCase& c = GetParam();
  RunOptions options;
  options.after_start = [&](pid_t pid) {
    for (int sig : c.signals) WaitUntilCatching(pid, sig);
    WaitForLog(copy, kStarted);
    for (size_t i = 0; i < c.signals.size(); ++i) {
      if (c.last_after_finish && i + 1 == c.signals.size()) WaitForLog(copy, kFinished);
      ASSERT_EQ(kill(pid, c.signals[i]), 0);
    }
  };
  options.env = {"LC_ALL=C.UTF-8"};
  const RunResult r = copy.Run({"4"}, options);
  // A stopped run is no complete run to a scheduler.
  ASSERT_EQ(r.exit_code, c.stops ? 4 : 0) << copy.last_output();

  // The finish message, once, and the disconnection after it.
  const std::string log = copy.LogUtf8();
  const size_t finish = log.find(kFinished);
  ASSERT_NE(finish, std::string::npos) << log;
  EXPECT_EQ(log.find(kFinished, finish + 1), std::string::npos) << log;
  EXPECT_NE(log.find(kDisconnected, finish), std::string::npos) << log;
  const std::string counts =
      log.substr(finish + kFinished.size(), log.find("\r\n", finish) - finish - kFinished.size());
  const int imported = std::stoi(counts);
  EXPECT_EQ(counts, std::to_string(imported) + ". Ошибок: 0. ") << log;

  const size_t stopped = log.find(kStoppedAfterLine);
  if (c.stops) {
    // The signal was seen while a line was in hand: that line was still
    // imported, and no line after it was read into the count. The entry
    // before the finish message names it.
    EXPECT_GE(imported, 1);
    EXPECT_LT(imported, kLines);
    ASSERT_NE(stopped, std::string::npos) << log;
    // It says how to go on: at the line after it.
    const std::string continuing = "utimport --from-line " + std::to_string(imported + 1) + " 4";
    EXPECT_EQ(log.substr(stopped, finish - stopped)
                  .find(kStoppedAfterLine + std::to_string(imported) + Continuing(continuing) + "\r\n"),
              0u)
        << log;
  } else {
    EXPECT_EQ(imported, kLines);
    EXPECT_EQ(stopped, std::string::npos) << log;
  }
  EXPECT_EQ(db.QueryText("select NumberA from tbBadPhones order by NumberA;"), FirstNumbers(imported));
  // A stopped run ends with its summary on standard error; a complete one
  // is silent.
  EXPECT_EQ(
      r.errors,
      c.stops ? ExpectedSummary(copy, imported, 0, "utimport --from-line " + std::to_string(imported + 1) + " 4") : "");
}

INSTANTIATE_TEST_SUITE_P(
    Signals, CommandsTest,
    ::testing::Values(SignalCase{"SIGUSR1 stops after the line in hand", {SIGUSR1}, false, true},
                      SignalCase{"SIGTERM stops after the line in hand", {SIGTERM}, false, true},
                      SignalCase{"SIGINT stops after the line in hand", {SIGINT}, false, true},
                      SignalCase{"SIGHUP (the terminal closed) stops after the line in hand", {SIGHUP}, false, true},
                      SignalCase{"SIGUSR2 does not shorten the run", {SIGUSR2}, false, false},
                      SignalCase{"a second SIGUSR1 at once", {SIGUSR1, SIGUSR1}, false, true},
                      SignalCase{"SIGTERM, then SIGINT after the finish", {SIGTERM, SIGINT}, true, true},
                      SignalCase{"SIGUSR2 twice", {SIGUSR2, SIGUSR2}, false, false},
                      SignalCase{"SIGUSR2, then SIGTERM after the finish", {SIGUSR2, SIGTERM}, true, false}),
    CaseName());

}  // namespace

}  // namespace utimport
