// What a scheduler and an operator see of a run: the exit code for every way
// a run can end, each "ERROR:" entry on standard error as well, a summary
// line at the end of a run with rejected lines, both in the encoding of the
// run's locale (and nothing else on standard output or error, but the usage
// when the command line is wrong), and the options that only inform and
// touch nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/ProcessRun.h"
#include "tests/support/RunSummary.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TextHelpers.h"
#include "text/Cp1251.h"

#ifndef UT_VERSION
#error "UT_VERSION must give the program's version"
#endif

namespace utimport {

namespace {

namespace fs = std::filesystem;

// Import 4 (blocked numbers, NUMBERA required) on a fresh embedded database,
// its input file beside it, the program installed beside both with
// Protocol 1.
class RunOutcomeTest : public ::testing::Test {
 protected:
  RunOutcomeTest() : copy(base.dir()) {
    base.Exec(
        "INSERT INTO DBOptions (OptionName, DefaultValue) VALUES ('TARIFPOLITIC', '1');\n"
        "INSERT INTO tbExport (ExportID, ExportName, Divider, SleepPause, FileName) VALUES (4, "
        "'Блокировки', 59, 0, '" +
        InputFile() +
        "');\n"
        "INSERT INTO tbExportFields (ExportID, FieldNameEng, FieldIndex, Required, BaseTable) "
        "VALUES (4, 'NUMBERA', 1, 1, 0);\n"
        "INSERT INTO tbExportFields (ExportID, FieldNameEng, FieldIndex, Required, BaseTable) "
        "VALUES (4, 'STATUS', 2, 0, 0);\n");
    WriteInput("5550001;1\r\n");
    copy.WriteIni(IniText(base.path()));
  }

  std::string InputFile() const { return base.dir() + "/blocked.txt"; }
  void WriteInput(const std::string& bytes) const {
    std::ofstream(InputFile(), std::ios::binary | std::ios::trunc) << bytes;
  }

  RunResult Run(const std::vector<std::string>& args, const std::string& lc_all = "C.UTF-8") {
    copy.ClearLogs();
    RunOptions options;
    options.env = {"LC_ALL=" + lc_all};
    return copy.Run(args, options);
  }

  TestDatabase base;
  InstalledCopy copy;
};

// A complete run is silent. A run with rejected lines ends with one summary
// line on standard error, in the encoding of the run's locale, for cron's
// mail and the journal: the counts, and where the lines and their reasons
// are.
TEST_F(RunOutcomeTest, ExitCodeTellsWhetherEveryLineWasImported) {
  struct Case {
    const char* name;
    std::string input;
    int exit_code;
    int taken, rejected;  // for the summary of exit code 1
    const char* lc_all;
    bool cp1251;  // the summary in Windows-1251, else UTF-8
  };
  const Case cases[] = {
      {"every line imported", "5550001;1\r\n\r\n5550002;0\r\n", 0, 2, 0, "C.UTF-8", false},
      {"an empty file", "", 0, 0, 0, "C.UTF-8", false},
      {"one line of three rejected", "5550001;1\r\n;1\r\n5550002;1\r\n", 1, 3, 1, "C.UTF-8", false},
      {"every line rejected", ";1\r\n;0\r\n", 1, 2, 2, "C.UTF-8", false},
      {"rejected, a Windows-1251 locale", ";1\r\n5550002;1\r\n", 1, 2, 1, "ru_RU.CP1251", true},
      {"rejected, the C locale", "5550001;1\r\n;1\r\n", 1, 2, 1, "C", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    base.Exec("DELETE FROM tbBadPhones;");
    WriteInput(c.input);
    const RunResult r = Run({"4"}, c.lc_all);
    EXPECT_EQ(r.exit_code, c.exit_code) << copy.last_output();
    EXPECT_EQ(r.output, "");
    if (c.exit_code == 0) {
      EXPECT_EQ(r.errors, "");
    } else {
      const std::string summary = ExpectedSummary(copy, c.taken, c.rejected);
      EXPECT_EQ(r.errors, c.cp1251 ? Win1251(summary) : summary);
    }
  }
}

TEST_F(RunOutcomeTest, FailureOfTheRunGoesToStandardErrorInTheLocalesEncoding) {
  struct Case {
    const char* name;
    std::string ini;  // empty: the fixture's
    std::vector<std::string> args;
    int exit_code;
    std::string entry_start;  // UTF-8; the entry, as far as it does not depend on the machine
  };
  const Case cases[] = {
      {"unknown import number", "", {"9"}, 3, "ERROR:Ошибка подготовки импорта \"Не определен импорт \"9\"\""},
      {"no import number",
       "",
       {},
       3,
       "ERROR:Импорт не определен. Номер импорта задается параметром в командной строке"},
      {"database missing", IniText(base.dir() + "/absent.fdb"), {"4"}, 2, "ERROR:Ошибка подкдючения к БД \""},
  };
  struct Encoding {
    const char* lc_all;
    bool cp1251;  // else UTF-8
  };
  // The C locale has no Cyrillic: UTF-8 keeps every letter readable.
  const Encoding encodings[] = {{"C.UTF-8", false}, {"ru_RU.UTF-8", false}, {"C", false}, {"ru_RU.CP1251", true}};
  for (const Case& c : cases) {
    copy.WriteIni(c.ini.empty() ? IniText(base.path()) : c.ini);
    for (const Encoding& e : encodings) {
      SCOPED_TRACE(std::string(c.name) + ", LC_ALL=" + e.lc_all);
      const RunResult r = Run(c.args, e.lc_all);
      EXPECT_EQ(r.exit_code, c.exit_code) << copy.last_output();
      // The log's one "ERROR:" entry, and that entry alone on standard error.
      std::string entry;
      for (const std::string& m : Messages(Utf8(r.log)))
        if (m.rfind("ERROR:", 0) == 0) entry = m;
      ASSERT_EQ(entry.rfind(c.entry_start, 0), 0u) << Utf8(r.log);
      // Without an import number, how the program is started comes first.
      const std::string usage = c.args.empty() ? Run({"--help"}).output : "";
      // The log's CR LF inside the entry (a server's error of several
      // lines) is the terminal's LF there: a CR would garble the mail and
      // the journal.
      std::string lines;
      for (size_t i = 0; i < entry.size(); ++i)
        if (!(entry[i] == '\r' && i + 1 < entry.size() && entry[i + 1] == '\n')) lines += entry[i];
      EXPECT_EQ(r.errors, usage + (e.cp1251 ? Win1251(lines) : lines) + "\n");
      EXPECT_EQ(r.output, "");
    }
  }
}

// An option that is not known ends the program at once, wherever it
// stands: the usage on standard error, exit code 3, nothing read or touched.
TEST_F(RunOutcomeTest, UnknownOptionIsRefusedWithoutTouchingAnything) {
  const std::string usage = Run({"--help"}).output;
  const std::vector<std::vector<std::string>> arg_lists = {
      {"--bogus"}, {"4", "--bogus"}, {"--bogus", "4"}, {"--check4"}};
  for (const std::vector<std::string>& args : arg_lists) {
    SCOPED_TRACE(::testing::PrintToString(args));
    copy.WriteIni("not even settings");
    const RunResult r = Run(args);
    EXPECT_EQ(r.exit_code, 3);
    const std::string& option = args[0] == "4" ? args[1] : args[0];
    EXPECT_EQ(r.errors, "utimport: unknown option " + option + "\n\n" + usage);
    EXPECT_EQ(r.output, "");
    EXPECT_FALSE(fs::exists(copy.dir() + "/Logs"));
    EXPECT_FALSE(fs::exists(copy.dir() + "/import-4.lock"));
    EXPECT_EQ(base.QueryText("SELECT COUNT(*) FROM tbBadPhones;"), "0");
  }
}

TEST_F(RunOutcomeTest, HelpAndVersionAnswerWithoutTouchingAnything) {
  struct Case {
    std::vector<std::string> args;
    std::string output_start;
  };
  const Case cases[] = {
      {{"--help"}, "Usage: utimport [OPTIONS] IMPORT_NUMBER\n"},
      {{"-h"}, "Usage: utimport [OPTIONS] IMPORT_NUMBER\n"},
      {{"--version"}, std::string("utimport ") + UT_VERSION + "\n"},
      {{"--version", "4"}, std::string("utimport ") + UT_VERSION + "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    const RunResult r = Run(c.args);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.output.rfind(c.output_start, 0), 0u) << r.output;
    EXPECT_EQ(r.errors, "");
    // With Protocol 1, a connection would have been logged; nothing was.
    EXPECT_FALSE(fs::exists(copy.dir() + "/Logs"));
    EXPECT_FALSE(fs::exists(copy.dir() + "/import-4.lock"));
    EXPECT_EQ(base.QueryText("SELECT COUNT(*) FROM tbBadPhones;"), "0");
  }
  // The usage names what an operator needs: the exit codes and the signals,
  // and the log file as this system names it; the Windows build's icon
  // and its menu are not there.
  const RunResult help = Run({"--help"});
  for (const char* needed :
       {"import.ini", "Logs/YYYY_MM_DD/HH_utimport.log", "import.log", "  1  the run went to the end",
        "  4  a command stopped", "summary line on stderr", "SIGUSR1", "SIGHUP", "--check", "import.check.log",
        "--max-rejected N", "--metrics-file PATH", "utimport --check 4 && utimport 4"})
    EXPECT_NE(help.output.find(needed), std::string::npos) << needed;
  for (const char* windows_only : {".exe", "Logs\\", "notification area", "menu"})
    EXPECT_EQ(help.output.find(windows_only), std::string::npos) << windows_only;
  // Plain ASCII reads the same in any terminal's encoding.
  for (const char c : help.output) ASSERT_TRUE(c == '\n' || (c >= ' ' && c <= '~')) << static_cast<int>(c);
}

}  // namespace

}  // namespace utimport
