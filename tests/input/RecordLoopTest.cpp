// The record loop on a real database: counting, line ends, the entry of a
// failed line and its rollback, progress, the pause, the stop request, long
// lines and import numbers without an importer. In-process runs go through
// the harness's data module, with a directory of their own for import.log;
// what lands in import.log is judged in runs of an installed copy.
#include "input/RecordLoop.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/AppMessages.h"
#include "app/ConnectionMessages.h"
#include "db/SqlStatement.h"
#include "importers/BaseTableLists.h"
#include "input/InputMessages.h"
#include "log/GlobalLog.h"
#include "platform/Clock.h"
#include "platform/Environment.h"
#include "platform/Error.h"
#include "platform/ExePath.h"
#include "tests/support/CaseName.h"
#include "tests/support/FileText.h"
#include "tests/support/LineHarness.h"
#include "tests/support/ProcessRun.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestDatabase.h"
#include "text/Cp1251.h"
#include "text/Format.h"

namespace utimport {

namespace {

using namespace std::string_literals;
namespace fs = std::filesystem;
using utimport::operator<<;  // cases print as their names (tests/support/CaseName.h)

// A log entry as written, with the line number the loop stood at.
struct Entry {
  std::int32_t line_number;
  std::string message;  // Windows-1251
  bool operator==(const Entry&) const = default;
};

void PrintTo(const Entry& e, std::ostream* os) { *os << "{" << e.line_number << ", \"" << Utf8(e.message) << "\"}"; }

class CapturingLog : public EventLog {
 public:
  CapturingLog(std::vector<Entry>& entries, const RunCounters& counters) : entries_(entries), counters_(counters) {}
  bool Write(const std::string& message) override {
    entries_.push_back({counters_.line_number, message});
    return true;
  }

 private:
  std::vector<Entry>& entries_;
  const RunCounters& counters_;
};

// The import binds a date of its own, so a stored row that still carries this one is the original
// and not a rewritten copy.
const std::string kOldDate = "2001-02-03 04:05:06";

// The statement that import 4 leaves on q after inserting a number.
std::string InsertOf(const std::string& number) {
  // The date stays the parameter :dt in this text: a log entry shows the statement as set on q,
  // not the values bound to it.
  return "Insert into tbBadPhones(NumberA,Status,AddDate) values('" + number + "',1,:dt)";
}

// Import 4 (NUMBERA required, STATUS optional) on a fresh database, the loop
// run in-process with its log captured and its pauses recorded.
class RecordLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    h.SetOption("TARIFPOLITIC", "7");
    h.DefineField("NUMBERA", 1, true);
    h.DefineField("STATUS", 2);
    h.definition.divider = ';';
    h.definition.file_name = dir.path() + "/input.txt";
  }

  void WriteInput(const std::string& bytes) {
    std::ofstream(h.definition.file_name, std::ios::binary | std::ios::trunc) << bytes;
  }

  void Run(const ProcessMessagesFn& process_messages = {}) {
    ProcessFile(h.definition, h.counters, h.answers, h.dm, env, process_messages);
  }

  std::vector<std::string> Numbers() { return h.Texts("select NumberA from tbBadPhones order by NumberA"); }

  std::vector<std::string> Messages() const {
    std::vector<std::string> messages;
    for (const Entry& e : entries) messages.push_back(e.message);
    return messages;
  }

  TempDir dir;
  LineHarness h{4};
  std::vector<Entry> entries;
  const GlobalLogScope log{std::make_unique<CapturingLog>(entries, h.counters)};
  std::vector<std::pair<std::int32_t, std::int32_t>> pauses;  // line number, milliseconds
  // The program's directory (for import.log) is the test's own; the pauses
  // are recorded, not slept.
  const Environment env{LocalNow,
                        [this](std::int32_t ms) {
                          pauses.push_back({h.counters.line_number, ms});
                        },
                        dir.path() + "/", "utimport"};
};

// An input file and what the loop makes of it: the lines counted, the
// lines rejected and the numbers stored.
struct FileCase {
  const char* name;
  std::string bytes;
  std::int32_t lines;
  std::int32_t errors;
  std::vector<std::string> numbers;
};

// The tables of files below reject at most one line, the second of its
// file, each table for a reason of its own.
class FileTest : public RecordLoopTest, public ::testing::WithParamInterface<FileCase> {
 protected:
  // Runs the case's file; a rejected line's entry starts with `reason`.
  void ExpectTheCase(const std::string& reason) {
    const FileCase& c = GetParam();
    WriteInput(c.bytes);
    Run();
    EXPECT_EQ(h.counters.line_number, c.lines);
    EXPECT_EQ(h.counters.error_count, c.errors);
    EXPECT_EQ(Numbers(), c.numbers);
    EXPECT_EQ(entries.size(), static_cast<std::size_t>(c.errors));
    for (const Entry& e : entries)
      EXPECT_EQ(e.message.rfind(Format(kMsgLineFailed, 2) + reason, 0), 0u) << Utf8(e.message);
  }
};

class LineEndTest : public FileTest {};

TEST_P(LineEndTest, CountsNonEmptyLinesWhateverTheLineEnds) {
  ExpectTheCase(Format(kMsgRequiredFieldEmpty, 2) + "\r\n");
}

// Two numbers, blank lines and ";1", which fails: the number is required.
std::string LinesEndingIn(const std::string& end) {
  std::string bytes;
  for (const char* line : {"101;1", "", "   \t ", ";1", "102;1"}) bytes += line + end;
  return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    RecordLoop, LineEndTest,
    ::testing::Values(FileCase{"CR LF", LinesEndingIn("\r\n"), 3, 1, {"101", "102"}},
                      FileCase{"LF", LinesEndingIn("\n"), 3, 1, {"101", "102"}},
                      FileCase{"CR", LinesEndingIn("\r"), 3, 1, {"101", "102"}},
                      FileCase{"no end after the last line", "101;1\n\n;1\r\n102;1", 3, 1, {"101", "102"}},
                      FileCase{"byte 26 ends the file",
                               "101;1\r\n\x1A"
                               "102;1\r\n;1\r\n",
                               1,
                               0,
                               {"101"}},
                      FileCase{"byte 26 inside a line",
                               "101;1\r\n102;1\x1A"
                               ";0\r\n103;1\r\n",
                               2,
                               0,
                               {"101", "102"}},
                      FileCase{"a NUL drops the rest of its line",
                               "101;1\0;1;x\n;1\0"
                               "102;1\n"s,
                               2,
                               1,
                               {"101"}},
                      FileCase{"empty file", "", 0, 0, {}},
                      FileCase{"blank lines only", "\r\n \t\r\n\x01\n", 0, 0, {}}),
    CaseName());

TEST_F(RecordLoopTest, FailedLineEntryNamesTheCountedLineAndTheLastStatementOfQ) {
  // The empty number fails before the line runs anything on q: the entry shows
  // what the line before left there. Blank lines do not count.
  WriteInput("101;1\r\n\r\n   \r\n  ;1  \r\n");
  Run();
  const std::vector<std::string> expected = {Format(kMsgLineFailed, 2) + Format(kMsgRequiredFieldEmpty, 2) + "\r\n" +
                                             InsertOf("101") + "\r\n"};
  EXPECT_EQ(Messages(), expected);
  EXPECT_EQ(h.counters.line_number, 2);
  EXPECT_EQ(h.counters.error_count, 1);
}

TEST_F(RecordLoopTest, NothingOfAFailedLineRemains) {
  // 666 with status 2 is deleted and then refused on insert: the rollback
  // must bring the stored row back as it was.
  h.Sql("insert into tbBadPhones(NumberA,Status,AddDate) values('666',2,'" + kOldDate + "')");
  h.Sql("alter table tbBadPhones add constraint CK_TEST_REFUSE check (NumberA <> '666' or Status <> 1)");
  std::string server_error;
  try {
    h.Apply("666;1");
  } catch (const Error& e) {
    server_error = e.Message();
  }
  ASSERT_FALSE(server_error.empty());

  WriteInput("666;1\n777;1\n");
  Run();
  EXPECT_EQ(h.counters.line_number, 2);
  EXPECT_EQ(h.counters.error_count, 1);
  EXPECT_EQ(h.Rows({"tbBadPhones", {"NumberA", "Status"}, "NumberA='666' and AddDate='" + kOldDate + "'"}),
            std::vector<std::string>{"666|2"});
  EXPECT_EQ(Numbers(), (std::vector<std::string>{"666", "777"}));
  const std::vector<std::string> expected = {Format(kMsgLineFailed, 1) + server_error + "\r\n" + InsertOf("666") +
                                             "\r\n"};
  EXPECT_EQ(Messages(), expected);
}

TEST_F(RecordLoopTest, ProgressAtEveryThousandthCountedLineOnly) {
  h.definition.import_number = 9;  // no importer: lines are only counted
  std::string bytes;
  for (int i = 1; i <= 2500; ++i) bytes += "line " + std::to_string(i) + (i % 7 == 0 ? "\n\n  \n" : "\n");
  WriteInput(bytes);
  int served = 0;
  Run([&] { ++served; });
  const std::vector<Entry> expected = {{1000, Format(kMsgProgress, 1000)}, {2000, Format(kMsgProgress, 2000)}};
  EXPECT_EQ(entries, expected);
  EXPECT_EQ(h.counters.line_number, 2500);
  EXPECT_EQ(served, 2500);  // commands are served once per counted line
}

TEST_F(RecordLoopTest, ShowProgressCountsWritesAndServesCommands) {
  // ShowProgress advances the counter it is handed, not the run state, so the messages alone are
  // compared here: the captured line number does not move.
  std::int32_t counter = 0;
  int served = 0;
  for (int i = 0; i < 3001; ++i) ShowProgress(counter, [&] { ++served; });
  EXPECT_EQ(counter, 3001);
  EXPECT_EQ(served, 3001);
  EXPECT_EQ(Messages(), (std::vector<std::string>{Format(kMsgProgress, 1000), Format(kMsgProgress, 2000),
                                                  Format(kMsgProgress, 3000)}));
}

struct PauseCase {
  const char* name;
  std::int32_t sleep_pause;
  std::vector<std::pair<std::int32_t, std::int32_t>> pauses;  // line number, milliseconds
};

class PauseTest : public RecordLoopTest, public ::testing::WithParamInterface<PauseCase> {};

TEST_P(PauseTest, PausesAfterSuccessfulLinesOnly) {
  // Line 2 fails; "102;0" writes nothing but succeeds; blank lines are not lines.
  WriteInput("101;1\n;1\n\n102;0\n   \n103;1\n");
  h.definition.sleep_pause = GetParam().sleep_pause;
  Run();
  EXPECT_EQ(pauses, GetParam().pauses);
  EXPECT_EQ(h.counters.error_count, 1);
}

INSTANTIATE_TEST_SUITE_P(RecordLoop, PauseTest,
                         ::testing::Values(PauseCase{"Positive", 25, {{1, 25}, {3, 25}, {4, 25}}},
                                           PauseCase{"Zero", 0, {}}, PauseCase{"Negative", -5, {}}),
                         CaseName());

TEST_F(RecordLoopTest, StopTakesEffectAfterTheLineInHand) {
  WriteInput("101;1\n102;1\n103;1\n104;1\n105;1\n");
  h.definition.sleep_pause = 10;
  Run([&] {
    if (h.counters.line_number == 3) h.answers.stopped = true;
  });
  EXPECT_EQ(h.counters.line_number, 3);
  EXPECT_EQ(Numbers(), (std::vector<std::string>{"101", "102", "103"}));
  // The line in hand is committed and paused after like any other.
  EXPECT_EQ(pauses.size(), 3u);
  EXPECT_TRUE(h.answers.stopped);
}

TEST_F(RecordLoopTest, StopBeforeTheRunCountsNothingAndClearsOnlyTheAnswers) {
  WriteInput("101;1\n102;1\n");
  h.answers.stopped = true;
  h.answers.replace_all = true;
  h.answers.skip_all = true;
  h.counters.line_number = 41;
  h.counters.error_count = 5;
  int served = 0;
  Run([&] { ++served; });
  EXPECT_EQ(h.counters.line_number, 0);
  EXPECT_EQ(h.counters.error_count, 0);
  EXPECT_FALSE(h.answers.replace_all);
  EXPECT_FALSE(h.answers.skip_all);
  EXPECT_TRUE(h.answers.stopped);  // never cleared
  EXPECT_EQ(served, 0);
  EXPECT_TRUE(Numbers().empty());
}

// Import 9 has no importer: a line fails for its length only.
class LongLineTest : public FileTest {};

TEST_P(LongLineTest, LineLongerThanTheBufferFailsWhole) {
  h.definition.import_number = 9;
  ExpectTheCase(Format(kMsgLineTooLong, 4094) + "\r\n");
}

const std::string kX4094(4094, 'x'), kX4095(4095, 'x');

INSTANTIATE_TEST_SUITE_P(
    RecordLoop, LongLineTest,
    ::testing::Values(FileCase{"4,094 characters and LF", "a\n" + kX4094 + "\nb\n", 3, 0, {}},
                      FileCase{"4,095 characters and LF", "a\n" + kX4095 + "\nb\n", 3, 1, {}},
                      FileCase{"4,095 characters, last line", "a\n" + kX4095, 2, 0, {}},
                      FileCase{"4,096 characters, last line", "a\n" + kX4095 + "x", 2, 1, {}},
                      FileCase{"20,000 characters between CRs", "a\r" + std::string(20000, 'y') + "\rb\r", 3, 1, {}}),
    CaseName());

// A line fails for a character that Windows-1251 lacks; its entry names
// the character.
class Utf8LineTest : public FileTest {};

TEST_P(Utf8LineTest, Utf8LinesAreConvertedOrRejectedAndAByteOrderMarkIsSkipped) {
  ExpectTheCase(
      Win1251("Строка в кодировке UTF-8 содержит символ U+2603, которого нет в Windows-1251: строка не "
              "импортирована и сохранена в import.log как прочитана\r\n"));
}

INSTANTIATE_TEST_SUITE_P(
    RecordLoop, Utf8LineTest,
    ::testing::Values(FileCase{"a byte-order mark before the first line",
                               "\xEF\xBB\xBF"
                               "101;1\n102;1\n",
                               2,
                               0,
                               {"101", "102"}},
                      FileCase{"a UTF-8 line is stored in Windows-1251", "номер;1\nabc;1\n", 2, 0, {"abc", "номер"}},
                      FileCase{"a Windows-1251 line is stored as it is", Win1251("номер;1\n"), 1, 0, {"номер"}},
                      FileCase{"a UTF-8 file with its mark", "\xEF\xBB\xBFномер;1\n", 1, 0, {"номер"}},
                      FileCase{"a character without a Windows-1251 form rejects its line",
                               "101;1\nснег ☃;1\n103;1\n",
                               3,
                               1,
                               {"101", "103"}}),
    CaseName());

class NoImporterTest : public RecordLoopTest, public ::testing::WithParamInterface<std::int32_t> {};

TEST_P(NoImporterTest, ImportNumberWithoutImporterCountsAndWritesNothing) {
  WriteInput("101;1\n;1\n\n102;1;x\n");
  h.definition.import_number = GetParam();
  h.definition.sleep_pause = 1;
  Run();
  EXPECT_EQ(h.counters.line_number, 3);
  EXPECT_EQ(h.counters.error_count, 0);
  EXPECT_EQ(pauses.size(), 3u);
  EXPECT_TRUE(Numbers().empty());
  EXPECT_TRUE(entries.empty());
}

INSTANTIATE_TEST_SUITE_P(RecordLoop, NoImporterTest, ::testing::Values(7, 100, -3),
                         [](const auto& info) { return "Import" + SpelledName(std::to_string(info.param)); });

TEST_F(RecordLoopTest, MissingInputFileOrTariffPolicyLeavesProcessFile) {
  h.definition.file_name = dir.path() + "/missing.txt";
  EXPECT_THROW(Run(), Error);
  WriteInput("101;1\n");
  h.definition.file_name = dir.path() + "/input.txt";
  h.Sql("delete from DBOptions where OptionName='TARIFPOLITIC'");
  EXPECT_THROW(Run(), Error);
  EXPECT_TRUE(Numbers().empty());
}

struct EntryCase {
  const char* name;
  SqlStatement statement;
  std::string statement_lines;  // what follows the first line of the entry
};

// A base-table field's value, as the lists give it.
SqlValue Field(const char* column, const std::string& value) {
  SqlValue v = value.empty() ? SqlNull() : SqlText(value);
  v.column = column;
  return v;
}

// The statements of the entry cases: built at run time, as their values
// are.
std::vector<EntryCase> EntryCases() {
  BaseTableLists insert_fields;
  insert_fields.Add("PERSONALACCOUNT", "77");
  insert_fields.Add("PWD", "s3cr'et");
  insert_fields.Add("ORGFIO", Win1251("Ромашка"));
  SqlStatement update(Win1251("Update tbPersonalAccounts set ORGFIO="));
  update.AppendValue(Field("ORGFIO", Win1251("Ромашка")));
  update.AppendText(",\nPwd=");
  update.AppendValue(Field("Pwd", "s3cret"));
  update.AppendText(" where (AccountID=5)");
  SqlStatement empty_password("Update t set PWD=");
  empty_password.AppendValue(Field("PWD", ""));
  empty_password.AppendText(",A=");
  empty_password.AppendValue(Field("A", "x"));
  return {
      {"one statement line", SqlStatement("select 1 from RDB$DATABASE"), "select 1 from RDB$DATABASE\r\n"},
      {"LF lines", SqlStatement("select a\nfrom t\nwhere b=1"), "select a\r\nfrom t\r\nwhere b=1\r\n"},
      {"CR LF lines, final end not doubled", SqlStatement("select a\r\nfrom t\r\n"), "select a\r\nfrom t\r\n"},
      {"an empty line inside stays", SqlStatement("select a\n\nfrom t"), "select a\r\n\r\nfrom t\r\n"},
      {"no statement", SqlStatement(), ""},
      {"password in an insert",
       SqlStatement::Bind("Insert into tbPersonalAccounts(EmitterKCID,AccountID,%s) values(%d,%d,%s)",
                          insert_fields.Columns(), 3, -1, insert_fields.Values()),
       "Insert into tbPersonalAccounts(EmitterKCID,AccountID,PERSONALACCOUNT,PWD,ORGFIO) values(3,-1,'77', ***, 'Ромашка')\r\n"},
      {"password in an update, over two lines", update,
       "Update tbPersonalAccounts set ORGFIO='Ромашка',\r\nPwd=*** where (AccountID=5)\r\n"},
      {"an empty password is masked too", empty_password, "Update t set PWD=***,A='x'\r\n"},
      {"PWD inside a value is no column", SqlStatement::Bind("Update t set NOTE='%s'", "PWD=open"),
       "Update t set NOTE='PWD=open'\r\n"},
  };
}

class LineFailureEntryTest : public ::testing::TestWithParam<EntryCase> {};

TEST_P(LineFailureEntryTest, ShapeAndPasswordMask) {
  const std::string error = Win1251("Нарушение: строка\nвторая");
  EXPECT_EQ(Utf8(LineFailureEntry(12, error, GetParam().statement)),
            "Ошибка при импорте строки № 12  Нарушение: строка\nвторая\r\n" + GetParam().statement_lines);
}

INSTANTIATE_TEST_SUITE_P(LineFailureEntry, LineFailureEntryTest, ::testing::ValuesIn(EntryCases()), CaseName());

TEST(AppendLineToFile, CreatesThenAppends) {
  TempDir dir;
  const std::string path = dir.path() + "/import.log";
  AppendLineToFile(Win1251("первая;1"), path);
  AppendLineToFile("", path);
  AppendLineToFile("third", path);
  const std::string content = FileText(path);
  // Rejected lines may carry a password: nobody but the owner reads them.
  const fs::perms perms = fs::status(path).permissions();
  EXPECT_EQ(content, Win1251("первая;1") + "\r\n\r\nthird\r\n");
  EXPECT_EQ(perms & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
}

TEST(AppendLineToFile, RaisesWhenTheFileCannotBeOpened) {
  TempDir dir;
  fs::create_directory(dir.path() + "/import.log");
  EXPECT_THROW(AppendLineToFile("x", dir.path() + "/import.log"), Error);
}

// Runs of an installed copy of the program on an embedded database, import 4
// with its input file beside it and Protocol 1.
class RecordLoopRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    input = db.dir() + "/input.txt";
    db.Exec(
        "INSERT INTO DBOptions(OptionName,DefaultValue) VALUES('TARIFPOLITIC','7');\n"
        "INSERT INTO tbExport(ExportID,ExportName,Divider,SleepPause,FileName) VALUES(4,'Блокировки',59,0,'" +
        input +
        "');\n"
        "INSERT INTO tbExportFields(ExportID,FieldNameEng,FieldIndex,Required,BaseTable) VALUES(4,'NUMBERA',1,1,0);\n"
        "INSERT INTO tbExportFields(ExportID,FieldNameEng,FieldIndex,Required,BaseTable) VALUES(4,'STATUS',2,0,0);\n");
    copy.WriteIni("[DB]\nDBFile=" + db.path() + "\nDBUser=SYSDBA\nDBLang=WIN1251\nProtocol=1\n");
  }

  void WriteInput(const std::string& bytes) { std::ofstream(input, std::ios::binary | std::ios::trunc) << bytes; }

  std::string Finish(int lines, int errors) {
    return Utf8(Format(kMsgImportFinished, Win1251("Блокировки"), lines, errors));
  }

  TestDatabase db;
  // Initialized from db.dir(), so `db` has to be declared before it.
  InstalledCopy copy{db.dir()};
  std::string input;
};

TEST_F(RecordLoopRunTest, RejectedLinesAreAppendedToImportLogRunAfterRun) {
  WriteInput(Win1251("101;1\r\n  ;1  \r\n\t;Иванов ; x\r\n\r\n102;0\r\n"));
  // Five lines, one blank, give 4 counted and 2 failed. The second run must append to import.log,
  // not start it anew, so each rejected line is found twice; 102 with status 0 leaves no row.
  for (int run = 1; run <= 2; ++run) {
    RunResult r = copy.Run({"4"});
    ASSERT_EQ(r.exit_code, 1) << copy.last_output();
    EXPECT_NE(copy.LogUtf8().find(Finish(4, 2)), std::string::npos) << copy.LogUtf8();
  }
  // The taken lines, trimmed, byte for byte in Windows-1251.
  EXPECT_EQ(copy.ImportLog(), Win1251(";1\r\n;Иванов ; x\r\n;1\r\n;Иванов ; x\r\n"));
  EXPECT_EQ(db.QueryText("select NumberA from tbBadPhones;"), "101");
}

// import.log keeps a rejected line as it was read, in whichever encoding.
TEST_F(RecordLoopRunTest, RejectedUtf8LinesGoToImportLogAsRead) {
  WriteInput("101;1\r\n;статус\r\nснег ☃;1\r\n" + Win1251(";статус") + "\r\n");
  RunResult r = copy.Run({"4"});
  ASSERT_EQ(r.exit_code, 1) << copy.last_output();
  // The expected content mixes two encodings, since each line is kept in its own, so the file is
  // compared as raw bytes.
  EXPECT_EQ(copy.ImportLog(), ";статус\r\nснег ☃;1\r\n" + Win1251(";статус") + "\r\n");
  EXPECT_NE(copy.LogUtf8().find(Finish(4, 3)), std::string::npos) << copy.LogUtf8();
}

TEST_F(RecordLoopRunTest, LongLineGoesWholeIntoImportLog) {
  const std::string long_line = "102;1;" + std::string(5000, 'z');
  WriteInput("101;1\n" + long_line + "\n103;1\n");
  RunResult r = copy.Run({"4"});
  ASSERT_EQ(r.exit_code, 1) << copy.last_output();
  EXPECT_EQ(copy.ImportLog(), long_line + "\r\n");
  const std::string log = copy.LogUtf8();
  EXPECT_NE(log.find(Utf8(Format(kMsgLineFailed, 2) + Format(kMsgLineTooLong, 4094)) + "\r\n"), std::string::npos)
      << log;
  EXPECT_NE(log.find(Finish(3, 1)), std::string::npos) << log;
  EXPECT_EQ(db.QueryText("select NumberA from tbBadPhones order by NumberA;"), "101\n103");
}

TEST_F(RecordLoopRunTest, UnwritableImportLogEndsTheRunAfterTheRollback) {
  db.Exec("INSERT INTO tbBadPhones(NumberA,Status,AddDate) VALUES('666',2,'" + kOldDate +
          "');\n"
          "ALTER TABLE tbBadPhones ADD CONSTRAINT CK_TEST_REFUSE CHECK (NumberA <> '666' OR Status <> 1);\n");
  fs::create_directory(db.dir() + "/import.log");
  WriteInput("101;1\n666;1\n103;1\n");
  RunResult r = copy.Run({"4"});
  EXPECT_EQ(r.exit_code, 3) << copy.last_output();
  const std::string log = copy.LogUtf8();
  EXPECT_NE(log.find("ERROR:\"Не удалось открыть файл"), std::string::npos) << log;
  EXPECT_NE(log.find(Utf8(Format(kMsgLineFailed, 2))), std::string::npos) << log;
  EXPECT_EQ(log.find("завершен"), std::string::npos) << log;
  EXPECT_NE(log.find(Utf8(kMsgDisconnected)), std::string::npos) << log;
  // 101 was committed before; 666 is back as it was; 103 was never read.
  EXPECT_EQ(db.QueryText("select NumberA || '|' || Status from tbBadPhones order by NumberA;"), "101|1\n666|2");
  EXPECT_EQ(db.QueryText("select count(*) from tbBadPhones where NumberA='666' and AddDate='" + kOldDate + "';"), "1");
}

}  // namespace

}  // namespace utimport
