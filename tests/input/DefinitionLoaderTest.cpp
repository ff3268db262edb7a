// Loading the import definition from a real tbExport: every failure with
// its exact event-log entry, and the fields a complete definition fills.
// After every call `transaction` is inactive and `query` is closed.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "db/DataModule.h"
#include "importers/ImportDefinition.h"
#include "input/DefinitionLoader.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/CaseName.h"
#include "tests/support/TestDatabase.h"
#include "text/Cp1251.h"

namespace utimport {

namespace {

using utimport::operator<<;  // cases print as their names (tests/support/CaseName.h)

using Entries = std::vector<std::string>;

// "@DIR@" in a case stands for the database's directory, which holds the
// input file in.txt and the directory adir.
std::string Expand(std::string text, const std::string& dir) {
  const std::string mark = "@DIR@";
  for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + dir.size()))
    text.replace(at, mark.size(), dir);
  return text;
}

std::string DefinitionRow(const std::string& id, const std::string& name, const std::string& divider,
                          const std::string& pause, const std::string& file) {
  return "INSERT INTO tbExport (ExportID, ExportName, Divider, SleepPause, FileName) VALUES (" + id + ", " + name +
         ", " + divider + ", " + pause + ", " + file + ");";
}

// A fresh database with the given tbExport rows, its input file and a
// directory beside it, and the data module attached to it.
class Definition {
 public:
  explicit Definition(const std::string& rows_sql) {
    if (!rows_sql.empty()) base.Exec(Expand(rows_sql, base.dir()));
    std::ofstream(base.dir() + "/in.txt") << "5550001;1\n";
    mkdir((base.dir() + "/adir").c_str(), 0755);
    dm.connection.SetDatabaseName(base.path());
    dm.connection.SetParam("user_name", "SYSDBA");
    dm.connection.Open();
  }

  TestDatabase base;
  DataModule dm;
  // What the last load gave.
  std::optional<ImportDefinition> loaded;

  bool Load(const std::vector<std::string>& args) {
    loaded = LoadImportDefinition(dm, args);
    return loaded.has_value();
  }
};

struct Failure {
  const char* name;
  std::vector<std::string> args;
  std::string rows;      // SQL run before the call
  std::string expected;  // the one log entry, UTF-8
  bool statement_run;    // whether the lookup reached the database
};

const std::string kNoNumber = "ERROR:Импорт не определен. Номер импорта задается параметром в командной строке";
const std::string kBadNumber = "ERROR:Номер импорта задан не верно";

std::string Prepare(const std::string& inner) { return "ERROR:Ошибка подготовки импорта \"" + inner + "\""; }

const std::string kFile = "'@DIR@/in.txt'";

class DefinitionFailure : public ::testing::TestWithParam<Failure> {};

TEST_P(DefinitionFailure, IsLoggedAndLeavesTheTransactionInactive) {
  const Failure& f = GetParam();
  Definition d(f.rows);
  CapturedLog log;
  EXPECT_FALSE(d.Load(f.args));
  EXPECT_EQ(log.Utf8Entries(), Entries{Expand(f.expected, d.base.dir())});
  EXPECT_FALSE(d.dm.transaction.Active());
  EXPECT_FALSE(d.dm.query.Active());
  if (f.statement_run) {
    EXPECT_EQ(d.dm.query.SQL(), "Select * From tbExport where (ExportID=" + f.args[0] + ")");
  } else {
    EXPECT_EQ(d.dm.query.SQL(), "");
    EXPECT_EQ(d.dm.query.PrepareCount(), 0u);
  }
}

const std::string kOtherRow = DefinitionRow("8", "'other'", "59", "0", kFile);

INSTANTIATE_TEST_SUITE_P(
    ImportDefinition, DefinitionFailure,
    ::testing::Values(Failure{"NoArgument", {}, kOtherRow, kNoNumber, false},
                      Failure{"EmptyArgument", {""}, kOtherRow, kNoNumber, false},
                      Failure{"NotANumber", {"abc"}, kOtherRow, kBadNumber, false},
                      Failure{"TrailingLetters", {"7x"}, kOtherRow, kBadNumber, false},
                      Failure{"Zero", {"0"}, kOtherRow, kBadNumber, false},
                      Failure{"NoRow", {"7"}, kOtherRow, Prepare("Не определен импорт \"7\""), true},
                      Failure{"NegativeNoRow", {"-3"}, kOtherRow, Prepare("Не определен импорт \"-3\""), true},
                      Failure{"NameNull",
                              {"7"},
                              DefinitionRow("7", "NULL", "59", "0", kFile),
                              Prepare("Не определено название импорта \"7\""),
                              true},
                      Failure{"AllNullNameFirst",
                              {"7"},
                              DefinitionRow("7", "NULL", "NULL", "NULL", "NULL"),
                              Prepare("Не определено название импорта \"7\""),
                              true},
                      Failure{"DividerNull",
                              {"7"},
                              DefinitionRow("7", "'x'", "NULL", "0", kFile),
                              Prepare("Не определен разделитель для импорта \"7\""),
                              true},
                      Failure{"PauseNull",
                              {"7"},
                              DefinitionRow("7", "'x'", "59", "NULL", kFile),
                              Prepare("Не определена пауза для импорта \"7\""),
                              true},
                      Failure{"FileNameNull",
                              {"7"},
                              DefinitionRow("7", "'x'", "59", "0", "NULL"),
                              Prepare("Не определен файл для импорта \"7\""),
                              true},
                      Failure{"FileMissing",
                              {"7"},
                              DefinitionRow("7", "'x'", "59", "0", "'@DIR@/absent.txt'"),
                              Prepare("Файл \"@DIR@/absent.txt\" не существует"),
                              true},
                      Failure{"FileNameIsADirectory",
                              {"7"},
                              DefinitionRow("7", "'x'", "59", "0", "'@DIR@/adir'"),
                              Prepare("Файл \"@DIR@/adir\" не существует"),
                              true},
                      Failure{"FileNameEmpty",
                              {"7"},
                              DefinitionRow("7", "'x'", "59", "0", "''"),
                              Prepare("Файл \"\" не существует"),
                              true}),
    CaseName());

TEST(ImportDefinition, TableMissingIsLoggedWithTheServersText) {
  Definition d("DROP TABLE tbExport;");
  CapturedLog log;
  EXPECT_FALSE(d.Load({"7"}));
  const Entries entries = log.Utf8Entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].rfind("ERROR:Ошибка подготовки импорта \"", 0), 0u) << entries[0];
  EXPECT_NE(entries[0].find("TBEXPORT"), std::string::npos) << entries[0];
  EXPECT_FALSE(d.dm.transaction.Active());
}

struct Success {
  const char* name;
  std::string divider;  // the column's value
  char expected_divider;
  std::string pause;
  std::string export_name;  // UTF-8
};

class DefinitionSuccess : public ::testing::TestWithParam<Success> {};

TEST_P(DefinitionSuccess, ReadsTheDefinition) {
  const Success& s = GetParam();
  Definition d(kOtherRow + DefinitionRow("7", "'" + s.export_name + "'", s.divider, s.pause, kFile));
  CapturedLog log;
  ASSERT_TRUE(d.Load({"7", "ignored"})) << ::testing::PrintToString(log.Utf8Entries());
  EXPECT_EQ(log.Entries(), Entries{});
  EXPECT_EQ(d.loaded->import_number, 7);
  EXPECT_EQ(d.loaded->import_name, Win1251(s.export_name));
  EXPECT_EQ(d.loaded->divider, s.expected_divider);
  EXPECT_EQ(d.loaded->sleep_pause, std::stoi(s.pause));
  EXPECT_EQ(d.loaded->file_name, d.base.dir() + "/in.txt");
  EXPECT_FALSE(d.dm.transaction.Active());
  EXPECT_FALSE(d.dm.query.Active());
}

INSTANTIATE_TEST_SUITE_P(ImportDefinition, DefinitionSuccess,
                         ::testing::Values(Success{"Semicolon", "59", ';', "0", "Блокированные номера"},
                                           Success{"ForeignComma", "188", ',', "25", "Абоненты"},
                                           Success{"LowEightBits", "300", ',', "10", "x"},
                                           Success{"Tab", "9", '\t', "0", "Табуляция"},
                                           Success{"NegativePauseEmptyName", "59", ';', "-5", ""}),
                         CaseName());

TEST(ImportDefinition, ColumnsItDoesNotUseAreIgnored) {
  // The lookup selects every column; a site's own additions, a memo among
  // them, must not stop the definition from loading.
  Definition d("ALTER TABLE tbExport ADD Remark BLOB SUB_TYPE 1, ADD Owner VARCHAR(20);\nCOMMIT;\n" +
               DefinitionRow("7", "'x'", "59", "3", kFile) +
               "\nUPDATE tbExport SET Remark = 'kept by the administrator', Owner = 'ops';");
  CapturedLog log;
  EXPECT_TRUE(d.Load({"7"})) << ::testing::PrintToString(log.Utf8Entries());
  EXPECT_EQ(d.loaded->sleep_pause, 3);
  EXPECT_EQ(log.Entries(), Entries{});
}

TEST(ImportDefinition, SuccessCommitsAnEarlierOpenTransaction) {
  // Work left open in `transaction` before the call is committed by it, not lost.
  Definition d(DefinitionRow("7", "'x'", "59", "0", kFile));
  d.dm.query.SetSQL("insert into tbTerms (TermID, StartDate) values (1, '2001-01-01')");
  d.dm.query.ExecSQL();
  ASSERT_TRUE(d.dm.transaction.Active());
  CapturedLog log;
  ASSERT_TRUE(d.Load({"7"}));
  EXPECT_FALSE(d.dm.transaction.Active());
  d.dm.connection.Close();
  EXPECT_EQ(d.base.QueryText("select count(*) from tbTerms;"), "1");
}

}  // namespace

}  // namespace utimport
