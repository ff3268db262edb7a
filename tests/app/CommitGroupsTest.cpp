// Runs that keep their place: --commit-every N (the lines of a group in one
// transaction, each under a savepoint), --from-line L and --resume. A group
// changes when other transactions see the lines, and nothing else: judged
// against a run with a transaction a line on a copy of the same database,
// every demo file gives the same exit code, rows, rejected lines and
// entries.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "input/ResumeState.h"
#include "platform/FileNames.h"
#include "tests/support/BlockedNumbersSetup.h"
#include "tests/support/CaseName.h"
#include "tests/support/DemoRun.h"
#include "tests/support/FileText.h"
#include "tests/support/ProcessRun.h"
#include "tests/support/RunSummary.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TextHelpers.h"
#include "text/Cp1251.h"

namespace utimport {

namespace {

namespace fs = std::filesystem;

using utimport::operator<<;  // cases print as their names (tests/support/CaseName.h)

struct Outcome {
  int exit_code;
  Entries entries;
  std::string rejected;
};

// A run of the copy over db, its entries with the database's name replaced
// (the two copies have databases of their own) and without the entry that
// names the group size, which must stand right after the start entry.
Outcome RunOn(InstalledCopy& copy, const std::string& db_file, const std::vector<std::string>& args, int group_size) {
  copy.ClearLogs();
  const RunResult r = copy.Run(args, RussianRegionalSettings());
  Entries entries = Messages(Utf8(r.log));
  for (std::string& e : entries)
    for (std::size_t at; (at = e.find(db_file)) != std::string::npos;) e.replace(at, db_file.size(), "<database>");
  if (group_size > 1) {
    const std::string group_entry = "Строки подтверждаются группами по " + std::to_string(group_size);
    EXPECT_TRUE(entries.size() > 2 && entries[2] == group_entry) << ::testing::PrintToString(entries);
    if (entries.size() > 2 && entries[2] == group_entry) entries.erase(entries.begin() + 2);
  }
  return Outcome{r.exit_code, entries, copy.ImportLog()};
}

struct GroupCase {
  const char* name;
  int group_size;
};

class GroupedDemoTest : public ::testing::TestWithParam<GroupCase> {};

// The demo's six imports one after the other, on two copies of the same
// database: one a transaction a line, the other in groups. After each, the
// two databases hold the same rows (generated keys included: a rejected
// line's generator values are spent either way), and the state of the
// grouped run says that its file is done.
TEST_P(GroupedDemoTest, EachDemoFileImportsAsWithATransactionALine) {
  const int n = GetParam().group_size;
  TempDir inputs("grouped");
  WriteDemo(inputs.path());
  const std::vector<std::string> scripts{inputs.path() + "/demo.sql", inputs.path() + "/before.sql"};
  TestDatabase plain_db(scripts);
  TestDatabase grouped_db(scripts);
  InstalledCopy plain(plain_db.dir());
  plain.WriteIni(IniText(plain_db.path()));
  InstalledCopy grouped(grouped_db.dir());
  grouped.WriteIni(IniText(grouped_db.path()));
  for (const std::string number : kDemoImports) {
    SCOPED_TRACE("import " + number);
    const Outcome one_a_line = RunOn(plain, plain_db.path(), {number}, 1);
    const Outcome in_groups = RunOn(grouped, grouped_db.path(), {"--commit-every", std::to_string(n), number}, n);
    EXPECT_EQ(in_groups.exit_code, one_a_line.exit_code);
    EXPECT_EQ(in_groups.rejected, one_a_line.rejected);
    EXPECT_EQ(in_groups.entries, one_a_line.entries);
    EXPECT_EQ(DatabaseContents(grouped_db), DatabaseContents(plain_db));

    const StateReading state = ReadResumeState(ImportStateFilePath(grouped.dir() + "/", std::stoi(number)));
    ASSERT_EQ(state.kind, StateReading::Kind::kRead) << state.reason;
    EXPECT_TRUE(state.state.at_end);
    EXPECT_FALSE(state.state.pending);
  }
  // A run a line keeps no state of its own.
  EXPECT_FALSE(fs::exists(plain.dir() + "/" + kStateDirectoryName));
}

INSTANTIATE_TEST_SUITE_P(CommitEvery, GroupedDemoTest,
                         ::testing::Values(GroupCase{"One", 1}, GroupCase{"Seven", 7}, GroupCase{"AThousand", 1000}),
                         CaseName());

// Lines 1 to 5 as the entries number them, with blank lines, lines of
// blanks, CR LF, CR and LF between them: a cut by physical lines would
// begin elsewhere.
const char* const kNumberedLines =
    "4950000001;1\r\n\r\n   \r\n4950000002;1\r4950000003;1\n\n;1\r\n\t\r\n4950000004;1\r\n";

std::string Finished(int lines, int errors) {
  return "Импорт \"Блокированные номера\" завершен. Импортировано: " + std::to_string(lines) +
         ". Ошибок: " + std::to_string(errors) + ". ";
}

// --from-line 3 begins at the third line that the entries count, in a
// check as in a run; the lines before it are read and nothing else.
TEST(FromLineTest, BeginsAtTheLineThatTheEntriesNumber) {
  for (const bool check : {false, true}) {
    SCOPED_TRACE(check ? "check" : "run");
    BlockedNumbersSetup setup(kNumberedLines);
    std::vector<std::string> args{"--from-line", "3", "4"};
    if (check) args.insert(args.begin(), "--check");
    const RunResult r = setup.copy.Run(args);
    EXPECT_EQ(r.exit_code, 1) << setup.copy.last_output();
    Entries m = Messages(Utf8(r.log));
    if (check) {
      ASSERT_FALSE(m.empty());
      m.erase(m.begin());
      for (std::string& e : m) {
        const std::size_t mark = e.find(" [проверка]");
        if (mark != std::string::npos) e.erase(mark, std::string(" [проверка]").size());
      }
    }
    ASSERT_EQ(m.size(), 6u) << ::testing::PrintToString(m);
    EXPECT_EQ(m[2], "Импорт начинается со строки № 3");
    EXPECT_TRUE(m[3].starts_with("Ошибка при импорте строки № 4  Требуемое поле пустое в строке 4")) << m[3];
    // The finish entry counts every line taken, the skipped ones too.
    EXPECT_EQ(m[4], Finished(5, 1));
    // The summary counts what this run settled: lines 3 to 5.
    if (!check) {
      EXPECT_EQ(r.errors, ExpectedSummary(setup.copy, 3, 1));
    }
    EXPECT_EQ(check ? setup.copy.CheckLog() : setup.copy.ImportLog(), ";1\r\n");
    EXPECT_EQ(setup.Blocked(), check ? "" : "4950000003\n4950000004");
  }
}

// Where --resume begins, by what the state file says.
class ResumeTest : public ::testing::Test {
 public:
  ResumeTest() : setup(kNumberedLines) {}

  // A run whose event log alone is its own: import.log keeps what every
  // run of the test added to it.
  RunResult Run(const std::vector<std::string>& args) {
    fs::remove_all(setup.copy.dir() + "/Logs");
    return setup.copy.Run(args);
  }
  std::string StateFile() const { return ImportStateFilePath(setup.copy.dir() + "/", 4); }
  std::string Input() const { return setup.base.dir() + "/blocked.txt"; }

  BlockedNumbersSetup setup;
};

// A run stopped by --max-rejected, continued by --resume: every line is
// imported once and every rejected line is in import.log once; once the
// file is done, --resume finds nothing to do and says so.
TEST_F(ResumeTest, ContinuesAfterTheLastSettledLineThenFindsNothingToDo) {
  const RunResult first = Run({"--commit-every", "2", "--max-rejected", "1", "4"});
  EXPECT_EQ(first.exit_code, 3) << setup.copy.last_output();
  EXPECT_EQ(first.errors,
            "ERROR:Достигнут предел отклоненных строк (--max-rejected 1): импорт прерван после строки № 4" +
                Continuing("utimport --commit-every 2 --max-rejected 1 --from-line 5 4") + "\n");
  EXPECT_EQ(setup.Blocked(), "4950000001\n4950000002\n4950000003");

  const RunResult resumed = Run({"--resume", "4"});
  EXPECT_EQ(resumed.exit_code, 0) << setup.copy.last_output();
  const Entries m = Messages(Utf8(resumed.log));
  ASSERT_GE(m.size(), 3u) << ::testing::PrintToString(m);
  EXPECT_EQ(m[2], "Импорт начинается со строки № 5");
  EXPECT_EQ(setup.Blocked(), "4950000001\n4950000002\n4950000003\n4950000004");
  EXPECT_EQ(setup.copy.ImportLog(), ";1\r\n");

  const std::string before = FileText(setup.copy.dir() + "/import.log");
  const RunResult again = Run({"--resume", "4"});
  EXPECT_EQ(again.exit_code, 0) << setup.copy.last_output();
  EXPECT_EQ(Messages(Utf8(again.log)), (Entries{"Подключение к БД \"" + setup.base.path() + "\" успешно",
                                                "Файл \"" + Input() + "\" уже импортирован до конца (состояние в \"" +
                                                    fs::canonical(StateFile()).string() + "\"): импортировать нечего",
                                                "Отключение от БД  успешно"}));
  EXPECT_EQ(again.errors, "");
  EXPECT_EQ(FileText(setup.copy.dir() + "/import.log"), before);
}

// A check with --resume checks what --resume would import, and keeps
// nothing: the state, the rows and import.log stay as they were.
TEST_F(ResumeTest, ACheckChecksWhatAResumeWouldImport) {
  ASSERT_EQ(Run({"--commit-every", "2", "--max-rejected", "1", "4"}).exit_code, 3);
  const std::string state = FileText(StateFile());
  const RunResult check = Run({"--check", "--resume", "4"});
  EXPECT_EQ(check.exit_code, 0) << setup.copy.last_output();
  const Entries m = Messages(Utf8(check.log));
  ASSERT_GE(m.size(), 4u) << ::testing::PrintToString(m);
  EXPECT_EQ(m[3], "Импорт начинается со строки № 5 [проверка]");
  EXPECT_EQ(FileText(StateFile()), state);
  EXPECT_EQ(setup.Blocked(), "4950000001\n4950000002\n4950000003");
  EXPECT_EQ(setup.copy.ImportLog(), ";1\r\n");
}

struct StateCase {
  const char* name;
  // What stands in the state file before the run (applied to it, or to the
  // input file); nullptr: no state file.
  void (*prepare)(ResumeTest& test);
  // How the run says why it begins at line 1; <state> for the state file.
  const char* entry;
  const char* blocked;  // the numbers that the run stores
};

class ResumeFromTheStartTest : public ResumeTest, public ::testing::WithParamInterface<StateCase> {};

// Each time --resume begins at line 1, it says why, and imports the file.
TEST_P(ResumeFromTheStartTest, BeginsAtLineOneAndSaysWhy) {
  if (GetParam().prepare) GetParam().prepare(*this);
  setup.base.Exec("DELETE FROM tbBadPhones;");
  const RunResult r = Run({"--resume", "4"});
  EXPECT_EQ(r.exit_code, 1) << setup.copy.last_output();
  const Entries m = Messages(Utf8(r.log));
  ASSERT_GE(m.size(), 2u) << ::testing::PrintToString(m);
  std::string entry = GetParam().entry;
  entry.replace(entry.find("<state>"), 7, fs::weakly_canonical(StateFile()).string());
  EXPECT_EQ(m[1], entry);
  EXPECT_EQ(setup.Blocked(), GetParam().blocked);
}

void FileDone(ResumeTest& t) { ASSERT_EQ(t.setup.copy.Run({"--commit-every", "3", "4"}).exit_code, 1); }

const StateCase kStateCases[] = {
    {"NoStateFile", nullptr, "Состояния импорта нет (\"<state>\"): импорт начинается со строки № 1",
     "4950000001\n4950000002\n4950000003\n4950000004"},
    {"AnotherFileUnderTheSameName",
     [](ResumeTest& t) {
       FileDone(t);
       // Tomorrow's file: as long as today's, under the same name.
       std::ofstream(t.Input(), std::ios::binary | std::ios::trunc)
           << std::string(kNumberedLines).replace(0, 12, "4950000009;1");
     },
     "Состояние импорта (\"<state>\") относится к другому файлу или другой базе данных: импорт начинается со "
     "строки № 1",
     "4950000002\n4950000003\n4950000004\n4950000009"},
    {"StateNotWrittenByTheProgram",
     [](ResumeTest& t) {
       FileDone(t);
       std::ofstream(t.StateFile(), std::ios::binary | std::ios::trunc) << "line 2\n";
     },
     "Состояние импорта (\"<state>\") не прочитано (not a state file of this program): импорт начинается со "
     "строки № 1",
     "4950000001\n4950000002\n4950000003\n4950000004"},
};

INSTANTIATE_TEST_SUITE_P(States, ResumeFromTheStartTest, ::testing::ValuesIn(kStateCases), CaseName());

// A run without the options of a run that keeps its place, over a state
// that earlier runs kept, keeps it true: stopped early, --resume goes on
// after it; gone to the end, --resume finds nothing to do.
TEST_F(ResumeTest, APlainRunKeepsAnExistingStateTrue) {
  FileDone(*this);
  setup.base.Exec("DELETE FROM tbBadPhones;");
  EXPECT_EQ(Run({"--max-rejected", "1", "4"}).exit_code, 3);
  EXPECT_EQ(setup.Blocked(), "4950000001\n4950000002\n4950000003");
  const RunResult resumed = Run({"--resume", "4"});
  const Entries m = Messages(Utf8(resumed.log));
  ASSERT_GE(m.size(), 3u) << ::testing::PrintToString(m);
  EXPECT_EQ(m[2], "Импорт начинается со строки № 5");
  EXPECT_EQ(setup.Blocked(), "4950000001\n4950000002\n4950000003\n4950000004");
  EXPECT_EQ(Run({"4"}).exit_code, 1);
  const RunResult nothing = Run({"--resume", "4"});
  EXPECT_EQ(nothing.exit_code, 0);
  EXPECT_NE(Utf8(nothing.log).find("импортировать нечего"), std::string::npos) << Utf8(nothing.log);
}

}  // namespace

}  // namespace utimport
