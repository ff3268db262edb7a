// A check (--check): the file applied line by line as a run applies it, in
// one transaction with a savepoint per line, and everything rolled back at
// the end. Judged against a real run of the same file on a copy of the same
// database: the same exit code, the same rejected lines (in
// import.check.log, never import.log) and the same entries, which the check
// marks as its own; and the check's database afterwards holds exactly what
// it held before.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/DemoRun.h"
#include "tests/support/ProcessRun.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TextHelpers.h"
#include "text/Cp1251.h"

namespace utimport {

namespace {

namespace fs = std::filesystem;

const char* const kCheckStarted = "Проверка файла: изменения не сохраняются";
const char* const kMark = " [проверка]";

// A run's entries as a check must repeat them: the database's name (which
// differs between the two copies) replaced; for a check, its first entry
// and the mark on the others taken off, each found where it must be.
Entries Comparable(Entries entries, const std::string& db_file, bool check) {
  if (check) {
    EXPECT_FALSE(entries.empty());
    if (entries.empty()) return entries;
    EXPECT_EQ(entries.front(), kCheckStarted);
    entries.erase(entries.begin());
  }
  for (std::string& e : entries) {
    const std::size_t first_line_end = std::min(e.find("\r\n"), e.size());
    const std::string first_line = e.substr(0, first_line_end);
    if (check) {
      EXPECT_TRUE(first_line.ends_with(kMark)) << e;
      if (first_line.ends_with(kMark)) e.erase(first_line_end - std::string(kMark).size(), std::string(kMark).size());
    } else {
      EXPECT_EQ(first_line.find(kMark), std::string::npos) << e;
    }
    for (std::size_t at; (at = e.find(db_file)) != std::string::npos;) e.replace(at, db_file.size(), "<database>");
  }
  return entries;
}

struct Outcome {
  int exit_code;
  Entries entries;
  std::string rejected;  // import.log of the run, import.check.log of the check
};

Outcome RunOn(InstalledCopy& copy, const std::string& db_file, const std::string& number, bool check) {
  copy.ClearLogs();
  std::vector<std::string> args{number};
  if (check) args.insert(args.begin(), "--check");
  const RunResult r = copy.Run(args, RussianRegionalSettings());
  if (check) {
    EXPECT_EQ(copy.ImportLog(), "") << "a check never writes import.log";
  }
  return Outcome{r.exit_code, Comparable(Messages(Utf8(r.log)), db_file, check),
                 check ? copy.CheckLog() : copy.ImportLog()};
}

void ExpectSameOutcome(const Outcome& run, const Outcome& check) {
  EXPECT_EQ(check.exit_code, run.exit_code);
  EXPECT_EQ(check.rejected, run.rejected);
  EXPECT_EQ(check.entries, run.entries);
}

// The demo's six imports one after the other, each on what the real runs
// before it left; before each real run, a check of the same file on a copy
// of the database as it stands.
TEST(CheckRunTest, EachDemoFileChecksAsItImportsAndLeavesTheDatabaseAsItWas) {
  TempDir inputs("check");
  WriteDemo(inputs.path());
  TestDatabase real({inputs.path() + "/demo.sql", inputs.path() + "/before.sql"});
  InstalledCopy real_copy(real.dir());
  real_copy.WriteIni(IniText(real.path()));
  for (const std::string number : kDemoImports) {
    SCOPED_TRACE("import " + number);
    TestDatabase checked;  // its file is replaced by the copy
    fs::copy_file(real.path(), checked.path(), fs::copy_options::overwrite_existing);
    InstalledCopy check_copy(checked.dir());
    check_copy.WriteIni(IniText(checked.path()));
    const std::string before = DatabaseContents(checked);

    const Outcome check = RunOn(check_copy, checked.path(), number, true);
    EXPECT_EQ(DatabaseContents(checked), before) << "the check left changes behind";
    const Outcome run = RunOn(real_copy, real.path(), number, false);
    ExpectSameOutcome(run, check);
    EXPECT_NE(DatabaseContents(real), before) << "the real run of the file changes nothing: a weak case";
  }
}

// A file whose lines depend on what earlier lines did, checked and imported
// through the server: the second line names the locality that the first
// creates, and can take only part of its name, so it is rejected only where
// the first line's work is seen; the third files a locality beneath the
// first. The check sees its own earlier lines as a run sees its committed
// ones.
TEST(CheckRunTest, LaterLinesSeeWhatEarlierLinesOfTheCheckDid) {
  TempDir inputs("check");
  WriteDemo(inputs.path());
  const std::string first(60, 'A');
  const std::string second(60, 'B');
  std::ofstream(inputs.path() + "/localities.txt", std::ios::binary | std::ios::trunc)
      << "9;" << first << "\r\n9;" << second << "\r\n91;" << Win1251("Подгород") << "\r\n";
  const std::vector<std::string> scripts{inputs.path() + "/demo.sql", inputs.path() + "/before.sql"};
  TestDatabase real(scripts);
  TestDatabase checked(scripts);
  const std::string real_path = real.ServerPath();
  const std::string checked_path = checked.ServerPath();
  InstalledCopy real_copy(real.dir());
  real_copy.WriteIni(IniText(real_path, SysdbaPassword()));
  InstalledCopy check_copy(checked.dir());
  check_copy.WriteIni(IniText(checked_path, SysdbaPassword()));
  const std::string before = DatabaseContents(checked);

  const Outcome check = RunOn(check_copy, checked_path, "3", true);
  const Outcome run = RunOn(real_copy, real_path, "3", false);
  ExpectSameOutcome(run, check);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.rejected, "9;" + second + "\r\n");
  EXPECT_EQ(real.QueryText("SELECT g.FullCode || '<' || p.FullCode FROM tbGeography g "
                           "JOIN tbGeography p ON p.GeographyID = g.ParentID WHERE g.FullCode = '91';"),
            "91<9");
  EXPECT_EQ(DatabaseContents(checked), before);
}

// A check that cannot go on (its rejected-lines file cannot be written)
// leaves nothing either: what the lines before did is rolled back, not
// committed by the disconnection.
TEST(CheckRunTest, CheckThatFailsAsAWholeLeavesNothing) {
  TempDir inputs("check");
  WriteDemo(inputs.path());
  std::ofstream(inputs.path() + "/blocked.txt", std::ios::binary | std::ios::trunc)
      << "4959990001;1\r\n4959990002;1\r\n;1\r\n4959990003;1\r\n";
  TestDatabase checked({inputs.path() + "/demo.sql", inputs.path() + "/before.sql"});
  InstalledCopy check_copy(checked.dir());
  check_copy.WriteIni(IniText(checked.path()));
  fs::create_directory(checked.dir() + "/import.check.log");  // cannot be opened as a file
  const std::string before = DatabaseContents(checked);

  const RunResult r = check_copy.Run({"--check", "4"}, RussianRegionalSettings());
  EXPECT_EQ(r.exit_code, 3) << check_copy.last_output();
  EXPECT_NE(Utf8(r.log).find("(импорт прерван на строке № 3)"), std::string::npos) << Utf8(r.log);
  EXPECT_EQ(DatabaseContents(checked), before);
}

}  // namespace

}  // namespace utimport
