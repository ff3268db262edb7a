// Settings that lead nowhere name what is wrong with them, and Cyrillic
// paths work the way an operator writes them: the input file named in the
// database (Windows-1251 text) found on a Linux file system that names it in
// UTF-8, a database path with Cyrillic letters in import.ini, and the
// program installed in a Cyrillic directory, whose path then appears in the
// Windows-1251 log as Windows-1251 text.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/ProcessRun.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TextHelpers.h"
#include "text/Cp1251.h"

namespace utimport {

namespace {

namespace fs = std::filesystem;

const std::string kConnectFailed = "ERROR:Ошибка подкдючения к БД \"";

// The encodings an editor may save import.ini in, as the file's bytes from
// its text.
struct SettingsEncoding {
  const char* name;
  std::string (*encode)(const std::string& utf8);
};
const SettingsEncoding kSettingsEncodings[] = {
    {"Windows-1251", [](const std::string& text) { return Win1251(text); }},
    {"UTF-8", [](const std::string& text) { return text; }},
    {"UTF-8 with a byte-order mark", [](const std::string& text) { return "\xEF\xBB\xBF" + text; }},
};

void WriteSettings(const InstalledCopy& copy, const SettingsEncoding& encoding, const std::string& utf8_text) {
  std::ofstream(copy.dir() + "/import.ini", std::ios::binary) << encoding.encode(utf8_text);
}

// Settings that name no database are the whole reason of the connection
// failure: the client library is never asked to open an empty name.
TEST(SettingsFileTest, ConnectionFailureNamesWhatTheSettingsLack) {
  TempDir dir("ut-settings");
  InstalledCopy copy(dir.path());
  const std::string ini = dir.path() + "/import.ini";
  struct Case {
    const char* name;
    void (*prepare)(const std::string& ini);
    std::string reason;  // inside the entry's quotes
  };
  const Case cases[] = {
      {"no settings file", [](const std::string&) {}, "файл настроек \"" + ini + "\" не найден"},
      {"a directory in its place", [](const std::string& p) { fs::create_directory(p); },
       "файл настроек \"" + ini + "\" не читается: Is a directory"},
      {"no section [DB]", [](const std::string& p) { std::ofstream(p) << "[Database]\r\nDBFile=/srv/billing.fdb\r\n"; },
       "в файле настроек \"" + ini + "\" нет раздела [DB]"},
      {"no DBFile", [](const std::string& p) { std::ofstream(p) << "[DB]\r\nDBUser=SYSDBA\r\nProtocol=1\r\n"; },
       "в разделе [DB] файла настроек \"" + ini + "\" не задан DBFile (путь к базе данных)"},
      {"DBFile empty", [](const std::string& p) { std::ofstream(p) << "\xEF\xBB\xBF[db]\r\nDBFile=\r\n"; },
       "в разделе [DB] файла настроек \"" + ini + "\" не задан DBFile (путь к базе данных)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(ini);
    copy.ClearLogs();
    c.prepare(ini);
    RunOptions utf8;
    utf8.env = {"LC_ALL=C.UTF-8"};
    const RunResult r = copy.Run({"4"}, utf8);
    EXPECT_EQ(r.exit_code, 2) << copy.last_output();
    EXPECT_EQ(Messages(Utf8(r.log)), Entries{kConnectFailed + c.reason + "\""});
    EXPECT_EQ(r.errors, kConnectFailed + c.reason + "\"\n");
  }
}

TEST(SettingsFileTest, UnreadableSettingsFileIsNamed) {
  if (geteuid() == 0) GTEST_SKIP() << "permission bits do not stop root";
  TempDir dir("ut-settings");
  InstalledCopy copy(dir.path());
  copy.WriteIni("[DB]\r\nDBFile=/srv/billing.fdb\r\n");
  chmod((dir.path() + "/import.ini").c_str(), 0);
  const RunResult r = copy.Run({"4"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_EQ(Messages(Utf8(r.log)), Entries{kConnectFailed + "файл настроек \"" + dir.path() +
                                           "/import.ini\" не читается: Permission denied\""});
}

// A Cyrillic user name reaches the engine as written, whichever encoding
// import.ini is in: a trigger records the user that inserts each blocked
// number. Embedded, so that no account is needed; everyone may do all.
TEST(SettingsFileTest, CyrillicUserNameInEachEncodingOfTheSettingsFile) {
  TestDatabase base;
  const std::string input = base.dir() + "/numbers.txt";
  base.Exec(
      "INSERT INTO DBOptions (OptionName, DefaultValue) VALUES ('TARIFPOLITIC', '1');\n"
      "INSERT INTO tbExport (ExportID, ExportName, Divider, SleepPause, FileName) VALUES (4, "
      "'Blocked', 59, 0, '" +
      input +
      "');\n"
      "INSERT INTO tbExportFields (ExportID, FieldNameEng, FieldIndex, Required, BaseTable) "
      "VALUES (4, 'NUMBERA', 1, 1, 0);\n"
      "INSERT INTO tbExportFields (ExportID, FieldNameEng, FieldIndex, Required, BaseTable) "
      "VALUES (4, 'STATUS', 2, 0, 0);\n"
      "CREATE TABLE SeenUser (NumberA VARCHAR(32), UserName VARCHAR(63) CHARACTER SET UTF8);\n"
      "SET TERM ^;\n"
      "CREATE TRIGGER SeenUserRecord FOR tbBadPhones AFTER INSERT AS\n"
      "BEGIN INSERT INTO SeenUser (NumberA, UserName) VALUES (NEW.NumberA, CURRENT_USER); END^\n"
      "EXECUTE BLOCK AS DECLARE name VARCHAR(63); BEGIN\n"
      "  FOR SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0\n"
      "    INTO :name DO EXECUTE STATEMENT 'GRANT ALL ON ' || name || ' TO PUBLIC';\n"
      "  FOR SELECT TRIM(RDB$GENERATOR_NAME) FROM RDB$GENERATORS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0\n"
      "    INTO :name DO EXECUTE STATEMENT 'GRANT USAGE ON GENERATOR ' || name || ' TO PUBLIC';\n"
      "END^\n"
      "SET TERM ;^\n"
      "GRANT INSERT ON SeenUser TO TRIGGER SeenUserRecord;\n");
  InstalledCopy copy(base.dir());
  std::string seen;
  int number = 5550020;
  for (const SettingsEncoding& encoding : kSettingsEncodings) {
    SCOPED_TRACE(encoding.name);
    ++number;
    std::ofstream(input, std::ios::binary) << number << ";1\r\n";
    WriteSettings(copy, encoding, "[DB]\r\nDBFile=" + base.path() + "\r\nDBUser=Оператор\r\nProtocol=1\r\n");
    copy.ClearLogs();
    const RunResult r = copy.Run({"4"});
    EXPECT_EQ(r.exit_code, 0) << copy.last_output() << Utf8(r.log);
    seen += (seen.empty() ? "" : "\n") + std::to_string(number) + "|Оператор";
  }
  EXPECT_EQ(base.QueryText("SELECT NumberA || '|' || UserName FROM SeenUser ORDER BY NumberA;"), seen);
}

// Import 4 from a file in a Cyrillic directory, the database in another.
class CyrillicPathsTest : public ::testing::Test {
 protected:
  CyrillicPathsTest() {
    fs::create_directories(InputDir());
    fs::create_directories(DatabaseDir());
    base.Exec(
        "INSERT INTO DBOptions (OptionName, DefaultValue) VALUES ('TARIFPOLITIC', '1');\n"
        "INSERT INTO tbExport (ExportID, ExportName, Divider, SleepPause, FileName) VALUES (4, "
        "'Блокировки', 59, 0, '" +
        InputDir() +
        "/номера.txt');\n"
        "INSERT INTO tbExportFields (ExportID, FieldNameEng, FieldIndex, Required, BaseTable) "
        "VALUES (4, 'NUMBERA', 1, 1, 0);\n"
        "INSERT INTO tbExportFields (ExportID, FieldNameEng, FieldIndex, Required, BaseTable) "
        "VALUES (4, 'STATUS', 2, 0, 0);\n");
    // The database moves into its Cyrillic directory once it is built.
    fs::rename(base.path(), DatabasePath());
  }
  ~CyrillicPathsTest() override {
    std::error_code ignored;  // back where the test database removes it
    fs::rename(DatabasePath(), base.path(), ignored);
  }

  std::string InputDir() const { return base.dir() + "/Входные файлы"; }
  std::string DatabaseDir() const { return base.dir() + "/База данных"; }
  std::string DatabasePath() const { return DatabaseDir() + "/биллинг.fdb"; }

  RunResult Run(InstalledCopy& copy, const std::string& db_file, const std::string& extra = "") {
    copy.WriteIni(IniText(db_file) + extra);
    return copy.Run({"4"});
  }

  std::string Blocked() {
    fs::rename(DatabasePath(), base.path());
    const std::string numbers = base.QueryText("SELECT NumberA FROM tbBadPhones ORDER BY 1;");
    fs::rename(base.path(), DatabasePath());
    return numbers;
  }

  TestDatabase base;
};

TEST_F(CyrillicPathsTest, InputFileAndDatabaseWithCyrillicNames) {
  // The file system names the file in UTF-8, the database holds the name in
  // Windows-1251: the file is found all the same.
  std::ofstream(InputDir() + "/номера.txt", std::ios::binary) << "5550001;1\r\n";
  InstalledCopy copy(base.dir());
  const RunResult r = Run(copy, DatabasePath());
  EXPECT_EQ(r.exit_code, 0) << copy.last_output() << Utf8(r.log);
  const Entries m = Messages(Utf8(r.log));
  ASSERT_FALSE(m.empty());
  EXPECT_EQ(m[0], "Подключение к БД \"" + DatabasePath() + "\" успешно");
  EXPECT_EQ(Blocked(), "5550001");

  // A Cyrillic path that leads nowhere is named in the entry as it was written.
  copy.ClearLogs();
  const std::string absent = DatabaseDir() + "/нет такой.fdb";
  const RunResult failed = Run(copy, absent);
  EXPECT_EQ(failed.exit_code, 2);
  EXPECT_NE(Utf8(failed.log).find(absent), std::string::npos) << Utf8(failed.log);
}

// import.ini as an editor may save it: in Windows-1251, in UTF-8, and in
// UTF-8 opening with a byte-order mark. The database is found each time, and
// the connection entry names it in Windows-1251 like every other text.
TEST_F(CyrillicPathsTest, DatabasePathInEachEncodingOfTheSettingsFile) {
  InstalledCopy copy(base.dir());
  std::string imported;
  int number = 5550010;
  for (const SettingsEncoding& encoding : kSettingsEncodings) {
    SCOPED_TRACE(encoding.name);
    ++number;
    std::ofstream(InputDir() + "/номера.txt", std::ios::binary) << number << ";1\r\n";
    WriteSettings(copy, encoding, "[DB]\r\nDBFile=" + DatabasePath() + "\r\nDBUser=SYSDBA\r\nProtocol=1\r\n");
    copy.ClearLogs();
    const RunResult r = copy.Run({"4"});
    EXPECT_EQ(r.exit_code, 0) << copy.last_output() << Utf8(r.log);
    const Entries m = Messages(Utf8(r.log));
    ASSERT_FALSE(m.empty());
    EXPECT_EQ(m[0], "Подключение к БД \"" + DatabasePath() + "\" успешно");
    imported += (imported.empty() ? "" : "\n") + std::to_string(number);
  }
  EXPECT_EQ(Blocked(), imported);
}

TEST_F(CyrillicPathsTest, DatabaseWithACyrillicNameThroughTheServer) {
  std::ofstream(InputDir() + "/номера.txt", std::ios::binary) << "5550002;1\r\n";
  fs::rename(DatabasePath(), base.path());
  const std::string handed_over = base.ServerPath();  // the files to the server's user
  fs::rename(base.path(), DatabasePath());
  fs::permissions(DatabaseDir(), fs::perms::all);
  InstalledCopy copy(base.dir());
  const std::string server = handed_over.substr(0, handed_over.find(':') + 1) + DatabasePath();
  const RunResult r = Run(copy, server, "DBPass=" + SysdbaPassword() + "\r\n");
  EXPECT_EQ(r.exit_code, 0) << copy.last_output() << Utf8(r.log);
  EXPECT_EQ(Blocked(), "5550002");
}

TEST_F(CyrillicPathsTest, FileNamedInWindows1251OnDiskIsFoundAsStored) {
  fs::create_directories(Win1251(InputDir()));
  std::ofstream(Win1251(InputDir() + "/номера.txt"), std::ios::binary) << "5550003;1\r\n";
  InstalledCopy copy(base.dir());
  EXPECT_EQ(Run(copy, DatabasePath()).exit_code, 0) << copy.last_output();
  EXPECT_EQ(Blocked(), "5550003");
}

// The program's own directory comes from the file system in UTF-8; in the
// log it stands in Windows-1251 like every other text.
TEST_F(CyrillicPathsTest, ProgramInACyrillicDirectoryLogsItsPathsInWindows1251) {
  std::ofstream(InputDir() + "/номера.txt", std::ios::binary) << ";1\r\n";  // rejected
  const std::string program_dir = base.dir() + "/Программа импорта";
  fs::create_directories(program_dir + "/import.log");  // in the way of the rejected line
  InstalledCopy copy(program_dir);
  const RunResult r = Run(copy, DatabasePath());
  EXPECT_EQ(r.exit_code, 3) << copy.last_output();
  const std::string log = Utf8(r.log);
  EXPECT_NE(log.find("ERROR:\"Не удалось открыть файл \"" + program_dir + "/import.log\": Is a directory"),
            std::string::npos)
      << log;
  EXPECT_TRUE(fs::is_directory(program_dir + "/Logs"));
}

}  // namespace

}  // namespace utimport
