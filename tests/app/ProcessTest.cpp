// Runs of the real executable, installed with an import.ini in a directory
// of its own beside a fresh database, judged by its exit code, its event
// log, import.log and the database afterwards. The test holds no attachment
// while the program runs: the embedded engine admits one process at a time.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ProcessRun.h"
#include "tests/support/RunSummary.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TextHelpers.h"
#include "text/Cp1251.h"

namespace utimport {

namespace {

bool StartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

const char* const kImportName = "Блокированные номера";
const char* const kDisconnected = "Отключение от БД  успешно";

std::string ConnectedMessage(const std::string& db_file) { return "Подключение к БД \"" + db_file + "\" успешно"; }
std::string StartedMessage() { return std::string("Импорт \"") + kImportName + "\" стартовал"; }
std::string FinishedMessage(int lines, int errors) {
  return std::string("Импорт \"") + kImportName + "\" завершен. Импортировано: " + std::to_string(lines) +
         ". Ошибок: " + std::to_string(errors) + ". ";
}
std::string PrepareFailed(const std::string& inner) { return "ERROR:Ошибка подготовки импорта \"" + inner + "\""; }
const char* const kConnectFailedPrefix = "ERROR:Ошибка подкдючения к БД \"";

// A fresh database with the blocked-numbers import (number 4) reading
// blocked.txt beside it, the executable installed beside both, and an
// import.ini for the embedded database with Protocol 1. Of the three
// non-empty lines the third lacks its required number and fails.
class ProcessTest : public ::testing::Test {
 protected:
  ProcessTest() : copy(base.dir()) {
    base.Exec(
        "INSERT INTO DBOptions (OptionName, DefaultValue) VALUES ('KCNAME', '3');\n"
        "INSERT INTO DBOptions (OptionName, DefaultValue) VALUES ('TARIFPOLITIC', '1');\n"
        "INSERT INTO tbExport (ExportID, ExportName, Divider, SleepPause, FileName) VALUES (4, '" +
        std::string(kImportName) + "', 59, 0, '" + InputFile() + "');\n" +
        "INSERT INTO tbExportFields (ExportID, FieldNameEng, FieldIndex, Required, BaseTable) "
        "VALUES (4, 'NUMBERA', 1, 1, 0);\n"
        "INSERT INTO tbExportFields (ExportID, FieldNameEng, FieldIndex, Required, BaseTable) "
        "VALUES (4, 'STATUS', 2, 1, 0);\n");
    std::ofstream(InputFile(), std::ios::binary) << "5550001;1\r\n\r\n5550002;1\r\n;1\r\n";
    copy.WriteIni(IniText(base.path()));
  }

  std::string InputFile() const { return base.dir() + "/blocked.txt"; }

  // Runs the copy and returns its messages; the exit code goes to
  // exit_code, standard error (in UTF-8: the run's locale is C.UTF-8) to
  // errors.
  Entries Run(const std::vector<std::string>& args, RunOptions options = {}) {
    options.env.push_back("LC_ALL=C.UTF-8");
    RunResult r = copy.Run(args, options);
    exit_code = r.exit_code;
    errors = r.errors;
    return Messages(Utf8(r.log));
  }

  std::string Blocked() { return base.QueryText("select NumberA from tbBadPhones order by 1;"); }

  // Checks a complete run of blocked.txt through db_file.
  void ExpectCompleteRun(const Entries& m, const std::string& db_file) {
    EXPECT_EQ(exit_code, 1) << copy.last_output();  // to the end, with a rejected line
    ASSERT_EQ(m.size(), 5u) << ::testing::PrintToString(m);
    EXPECT_EQ(m[0], ConnectedMessage(db_file));
    EXPECT_EQ(m[1], StartedMessage());
    EXPECT_TRUE(StartsWith(m[2], "Ошибка при импорте строки № 3  ")) << m[2];
    EXPECT_EQ(m[3], FinishedMessage(3, 1));
    EXPECT_EQ(m[4], kDisconnected);
    EXPECT_EQ(copy.ImportLogUtf8(), ";1\r\n");
    EXPECT_EQ(Blocked(), "5550001\n5550002");
  }

  TestDatabase base;
  InstalledCopy copy;
  int exit_code = -1;
  std::string errors;
};

TEST_F(ProcessTest, CompleteRunWithExtraArgumentsIgnored) {
  const std::vector<std::vector<std::string>> arg_lists = {{"4"}, {"4", "extra", "9", "-x"}};
  for (const auto& args : arg_lists) {
    SCOPED_TRACE(::testing::PrintToString(args));
    base.Exec("DELETE FROM tbBadPhones;");
    copy.ClearLogs();
    ExpectCompleteRun(Run(args), base.path());
  }
}

TEST_F(ProcessTest, CompleteRunThroughTheServer) {
  const std::string server = base.ServerPath();
  copy.WriteIni(IniText(server, SysdbaPassword()));
  ExpectCompleteRun(Run({"4"}), server);
}

// Firebird 4: the definition table holds columns of the types that Firebird 4
// added, and SleepPause, which the program reads, is a NUMERIC(20,0) (an
// INT128 there). "Select * From tbExport" reads them all; the run is the
// same as on Firebird 3, through either client.
class NewerColumnTypesTest : public ProcessTest {
 protected:
  void SetUp() override {
    if (base.EngineMajorVersion() < 4) GTEST_SKIP() << "Firebird 3 has no INT128, DECFLOAT or time zones";
    base.Exec(
        "ALTER TABLE tbExport ALTER SleepPause TYPE NUMERIC(20, 0);\n"
        "ALTER TABLE tbExport ADD Changed TIMESTAMP WITH TIME ZONE, ADD Rate DECFLOAT(34), "
        "ADD Total INT128, ADD Share DECFLOAT(16);\n"
        "COMMIT;\n"
        "UPDATE tbExport SET Changed = '2024-01-02 03:04:05 Europe/Moscow', Rate = 1.5, "
        "Total = 9223372036854775807, Share = -0.25 WHERE ExportID = 4;\n");
  }
};

TEST_F(NewerColumnTypesTest, CompleteRunEmbedded) { ExpectCompleteRun(Run({"4"}), base.path()); }

TEST_F(NewerColumnTypesTest, CompleteRunThroughTheServer) {
  const std::string server = base.ServerPath();
  copy.WriteIni(IniText(server, SysdbaPassword()));
  ExpectCompleteRun(Run({"4"}), server);
}

TEST_F(ProcessTest, RunFailuresEndWithExitCode3AfterDisconnecting) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string file_name;  // FileName of definition 4; empty keeps it
    std::string error;
  };
  const std::string absent = base.dir() + "/absent.txt";
  const Case cases[] = {
      {"no argument", {}, "", "ERROR:Импорт не определен. Номер импорта задается параметром в командной строке"},
      {"not a number", {"four"}, "", "ERROR:Номер импорта задан не верно"},
      {"unknown import number", {"9"}, "", PrepareFailed("Не определен импорт \"9\"")},
      {"input file missing", {"4"}, absent, PrepareFailed("Файл \"" + absent + "\" не существует")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.file_name.empty()) base.Exec("UPDATE tbExport SET FileName = '" + c.file_name + "' WHERE ExportID = 4;");
    copy.ClearLogs();
    const Entries m = Run(c.args);
    EXPECT_EQ(exit_code, 3) << copy.last_output();
    EXPECT_EQ(m, (Entries{ConnectedMessage(base.path()), c.error, kDisconnected}));
    EXPECT_EQ(Blocked(), "");
    EXPECT_EQ(copy.ImportLog(), "");
  }
}

TEST_F(ProcessTest, ReferenceValueMissingEndsWithExitCode3) {
  base.Exec("DELETE FROM DBOptions WHERE OptionName = 'TARIFPOLITIC';");
  const Entries m = Run({"4"});
  EXPECT_EQ(exit_code, 3) << copy.last_output();
  ASSERT_EQ(m.size(), 4u) << ::testing::PrintToString(m);
  EXPECT_EQ(m[0], ConnectedMessage(base.path()));
  EXPECT_EQ(m[1], StartedMessage());
  EXPECT_EQ(m[2], kDisconnected);
  // The escaped error reaches the application's handler: no finish message.
  // It names the option to put right.
  EXPECT_TRUE(StartsWith(m[3], "ERROR:\"") && m[3].size() > 8 && m[3].back() == '"') << m[3];
  EXPECT_NE(m[3].find("(параметр TARIFPOLITIC в таблице DBOptions"), std::string::npos) << m[3];
  EXPECT_EQ(Blocked(), "");
}

TEST_F(ProcessTest, RejectedLinesFileUnwritableEndsWithExitCode3) {
  ASSERT_EQ(mkdir((copy.dir() + "/import.log").c_str(), 0755), 0);
  const Entries m = Run({"4"});
  EXPECT_EQ(exit_code, 3) << copy.last_output();
  ASSERT_EQ(m.size(), 5u) << ::testing::PrintToString(m);
  EXPECT_EQ(m[0], ConnectedMessage(base.path()));
  EXPECT_EQ(m[1], StartedMessage());
  EXPECT_TRUE(StartsWith(m[2], "Ошибка при импорте строки № 3  ")) << m[2];
  EXPECT_EQ(m[3], kDisconnected);
  EXPECT_TRUE(StartsWith(m[4], "ERROR:\"") && m[4].find("import.log") != std::string::npos) << m[4];
  // The lines before the failed one stay imported.
  EXPECT_EQ(Blocked(), "5550001\n5550002");
}

TEST_F(ProcessTest, ConnectionFailureEndsWithExitCode2AndOneEntry) {
  const std::string absent = base.dir() + "/absent.fdb";
  copy.WriteIni(IniText(absent));
  const Entries m = Run({"4"});
  EXPECT_EQ(exit_code, 2) << copy.last_output();
  ASSERT_EQ(m.size(), 1u) << ::testing::PrintToString(m);
  EXPECT_TRUE(StartsWith(m[0], kConnectFailedPrefix)) << m[0];
  EXPECT_NE(m[0].find(absent), std::string::npos) << m[0];
  EXPECT_EQ(m[0].back(), '"');
}

TEST_F(ProcessTest, NoClientLibraryEndsWithExitCode2) {
  const std::string library = base.dir() + "/no-such-libfbclient.so";
  RunOptions options;
  options.env = {"UTIMPORT_FBCLIENT=" + library};
  const Entries m = Run({"4"}, options);
  EXPECT_EQ(exit_code, 2) << copy.last_output();
  ASSERT_EQ(m.size(), 1u) << ::testing::PrintToString(m);
  EXPECT_TRUE(StartsWith(m[0], kConnectFailedPrefix)) << m[0];
  EXPECT_NE(m[0].find(library), std::string::npos) << m[0];
  EXPECT_EQ(Blocked(), "");
}

// Unload (SIGUSR2) and Ctrl-C / kill (SIGINT, SIGTERM, both commands at
// once) before the start timer fires: the program ends without connecting,
// and tells the scheduler that it imported nothing.
TEST_F(ProcessTest, UnloadInTheFirstSecondEndsWithoutConnecting) {
  for (int signo : {SIGUSR2, SIGINT, SIGTERM}) {
    SCOPED_TRACE(strsignal(signo));
    copy.ClearLogs();
    RunOptions options;
    options.after_start = [signo](pid_t pid) {
      WaitUntilCatching(pid, signo);
      ASSERT_EQ(kill(pid, signo), 0);
    };
    const Entries m = Run({"4"}, options);
    EXPECT_EQ(exit_code, 4) << copy.last_output();
    EXPECT_EQ(m, Entries{});  // with Protocol 1, a connection would have been logged
    // The scheduler's mail says that nothing was taken, and that there is
    // no log to look at.
    EXPECT_EQ(errors, ExpectedSummary(copy, 0, 0));
    EXPECT_NE(errors.find("журнал событий в файл не записан"), std::string::npos) << errors;
    EXPECT_EQ(copy.ImportLog(), "");
    EXPECT_EQ(Blocked(), "");
  }
}

// Stop (SIGUSR1) before the run: the run happens, but takes no line, and
// says so.
TEST_F(ProcessTest, StopInTheFirstSecondImportsNothing) {
  RunOptions options;
  options.after_start = [](pid_t pid) {
    WaitUntilCatching(pid, SIGUSR1);
    ASSERT_EQ(kill(pid, SIGUSR1), 0);
  };
  const Entries m = Run({"4"}, options);
  EXPECT_EQ(exit_code, 4) << copy.last_output();
  EXPECT_EQ(m, (Entries{ConnectedMessage(base.path()), StartedMessage(),
                        "Импорт остановлен командой после строки № 0" + Continuing("utimport --from-line 1 4"),
                        FinishedMessage(0, 0), kDisconnected}));
  EXPECT_EQ(errors, ExpectedSummary(copy, 0, 0, "utimport --from-line 1 4"));
  EXPECT_EQ(Blocked(), "");
}

}  // namespace

}  // namespace utimport
