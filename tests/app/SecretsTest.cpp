// Passwords stay out of the event log: the connection's DBPass whatever makes
// the connection fail, an account's PWD written by import 2 in the statement
// and in the server's error that quotes it, and the client library's own
// ISC_USER / ISC_PASSWORD, which stand in for empty DBUser and DBPass. The
// password can stand in a file of its own (DBPassFile, the service's
// credential), in the order that DatabasePassword.h gives, and a file that
// cannot be read, is empty or is open to everyone fails the connection. Each
// case runs the installed executable and searches its whole Logs tree, its
// standard output and error.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/ProcessRun.h"
#include "tests/support/TestDatabase.h"
#include "text/Cp1251.h"

namespace utimport {

namespace {

// Distinctive, so that a hit cannot be a coincidence; the Cyrillic part
// checks the Windows-1251 bytes as well.
const char* const kWrongPassword = "Zx7!wrong-Пароль-q41";
const char* const kConnectFailedPrefix = "ERROR:Ошибка подкдючения к БД \"";
const char* const kMask = "***";

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Import 2 with PWD among its base-table fields, and import 4 (blocked
// numbers) for plain connection checks. The password column is unique and a
// trigger refuses passwords that start with "weak" in an exception that
// quotes it, so the server's own errors carry the value.
class SecretsTest : public ::testing::Test {
 protected:
  SecretsTest() : copy(base.dir()) {
    base.Exec(
        "INSERT INTO DBOptions (OptionName, DefaultValue) VALUES ('KCNAME', '3');\n"
        "INSERT INTO DBOptions (OptionName, DefaultValue) VALUES ('TARIFPOLITIC', '1');\n"
        "INSERT INTO tbExport (ExportID, ExportName, Divider, SleepPause, FileName) VALUES "
        "(2, 'Организации', 59, 0, '" +
        Input("accounts.txt") +
        "');\n"
        "INSERT INTO tbExport (ExportID, ExportName, Divider, SleepPause, FileName) VALUES "
        "(4, 'Блокированные', 59, 0, '" +
        Input("blocked.txt") + "');\n" + Field(2, "ACCOUNTGROUPNAME", 1, 1, 0) + Field(2, "PERSONALACCOUNT", 2, 1, 1) +
        Field(2, "PWD", 3, 0, 1) + Field(2, "ORGFIO", 4, 0, 1) + Field(4, "NUMBERA", 1, 1, 0) +
        Field(4, "STATUS", 2, 1, 0) +
        "CREATE UNIQUE INDEX UQ_TBPERSONALACCOUNTS_PWD ON tbPersonalAccounts (PWD);\n"
        "CREATE EXCEPTION E_WEAK_PASSWORD 'weak password';\n"
        "SET TERM ^;\n"
        "CREATE TRIGGER TR_WEAK_PASSWORD FOR tbPersonalAccounts BEFORE INSERT OR UPDATE AS\n"
        "BEGIN\n"
        "  IF (NEW.PWD STARTING WITH 'weak') THEN EXCEPTION E_WEAK_PASSWORD 'weak password ' || NEW.PWD;\n"
        "END^\n"
        "SET TERM ;^\n");
    std::ofstream(Input("blocked.txt"), std::ios::binary) << "5550001;1\r\n";
  }

  static std::string Field(int import, const char* name, int index, int required, int base_table) {
    return "INSERT INTO tbExportFields (ExportID, FieldNameEng, FieldIndex, Required, BaseTable) VALUES (" +
           std::to_string(import) + ", '" + name + "', " + std::to_string(index) + ", " + std::to_string(required) +
           ", " + std::to_string(base_table) + ");\n";
  }

  std::string Input(const std::string& name) const { return base.dir() + "/" + name; }

  static std::string Ini(const std::string& db_file, const std::string& credentials, int protocol = 1,
                         const std::string& lang = "WIN1251") {
    return "[DB]\r\nDBFile=" + db_file + "\r\n" + credentials + "DBLang=" + lang +
           "\r\nProtocol=" + std::to_string(protocol) + "\r\n";
  }

  static std::string Credentials(const std::string& user, const std::string& password) {
    return "DBUser=" + user + "\r\nDBPass=" + password + "\r\n";
  }

  // Runs the copy with the client library's variables set as given (empty:
  // not set to anything useful), keeping those of the test's own
  // environment out.
  // credentials: the directory of the service's credentials
  // (CREDENTIALS_DIRECTORY), none when empty.
  int Run(const std::string& import_number, const std::string& isc_user = "", const std::string& isc_password = "",
          const std::string& credentials = "") {
    copy.ClearLogs();
    RunOptions options;
    options.env = {"ISC_USER=" + isc_user, "ISC_PASSWORD=" + Win1251(isc_password),
                   "CREDENTIALS_DIRECTORY=" + credentials};
    return copy.Run({import_number}, options).exit_code;
  }

  // Fails the test when the secret (UTF-8) shows in the Logs tree, in what
  // the program printed, in either encoding.
  void ExpectNowhere(const std::string& secret) {
    for (const std::string& form : {secret, Win1251(secret)}) {
      EXPECT_FALSE(Contains(copy.Log(), form)) << "in the log: " << copy.LogUtf8();
      EXPECT_FALSE(Contains(copy.last_output(), form)) << "printed: " << copy.last_output();
    }
  }

  std::string Blocked() { return base.QueryText("select NumberA from tbBadPhones;"); }

  TestDatabase base;
  InstalledCopy copy;
};

// The one entry of a failed connection: the server's text may span several
// lines, but nothing else is written, with Protocol 1 neither.
void ExpectOnlyConnectionFailure(const std::string& utf8_log) {
  EXPECT_EQ(utf8_log.find(kConnectFailedPrefix), 9u) << utf8_log;
  EXPECT_TRUE(utf8_log.ends_with("\"\r\n")) << utf8_log;
  EXPECT_FALSE(Contains(utf8_log, "успешно")) << utf8_log;
}

TEST_F(SecretsTest, ConnectionFailuresNeverShowDBPass) {
  struct Case {
    const char* name;
    std::string db_file;
    std::string user;
    std::string password;
    std::string lang;
  };
  const std::string server = base.ServerPath();
  const std::string real = SysdbaPassword();
  const std::string too_long = std::string(kWrongPassword) + std::string(300, 'x');
  const Case cases[] = {
      {"server refuses the password", server, "SYSDBA", kWrongPassword, "WIN1251"},
      {"server does not know the user", server, "NO_SUCH_USER", kWrongPassword, "WIN1251"},
      {"database missing on the server", ThroughServer(base.dir() + "/absent.fdb"), "SYSDBA", real, "WIN1251"},
      {"database missing, embedded", base.dir() + "/absent.fdb", "SYSDBA", kWrongPassword, "WIN1251"},
      {"unknown character set on the server", server, "SYSDBA", real, "NO_SUCH_SET"},
      {"unknown character set, embedded", base.path(), "SYSDBA", kWrongPassword, "NO_SUCH_SET"},
      {"password too long for the connection", server, "SYSDBA", too_long, "WIN1251"},
  };
  for (const Case& c : cases) {
    for (int protocol : {0, 1}) {
      SCOPED_TRACE(std::string(c.name) + ", Protocol " + std::to_string(protocol));
      copy.WriteIni(Ini(c.db_file, Credentials(c.user, c.password), protocol, c.lang));
      EXPECT_EQ(Run("4"), 2) << copy.last_output();
      ExpectOnlyConnectionFailure(copy.LogUtf8());
      ExpectNowhere(c.password);
    }
  }
}

std::string FailureHead(int line) { return "Ошибка при импорте строки № " + std::to_string(line) + "  "; }

// Line by line: 1 stores the account with its password; 2 lacks its group,
// so its entry shows line 1's insert; 3 repeats line 1's password, which the
// unique index refuses quoting the value; 4's password the trigger refuses,
// quoting it; 5 replaces the stored account 1 with a refused password, so
// the update fails.
TEST_F(SecretsTest, AccountPasswordIsMaskedInStatementAndErrorText) {
  const std::string stored = "Se'cret-One";
  const std::vector<std::string> passwords = {stored, "Se''cret-One", "Other-Pass2", "weak-Пароль3", "weak-Update5"};
  std::ofstream(Input("accounts.txt"), std::ios::binary) << Win1251(
      "Банки;ЛС-1;Se'cret-One;ООО Ромашка\r\n"
      ";ЛС-2;Other-Pass2;ООО Лютик\r\n"
      "Банки;ЛС-3;Se'cret-One;ООО Астра\r\n"
      "Банки;ЛС-4;weak-Пароль3;ООО Роза\r\n"
      "Банки;ЛС-1;weak-Update5;ООО Ромашка\r\n");
  const std::string server = base.ServerPath();
  copy.WriteIni(Ini(server, Credentials("SYSDBA", SysdbaPassword())));
  EXPECT_EQ(Run("2"), 1) << copy.last_output();  // to the end, with the refused lines

  const std::string log = copy.LogUtf8();
  for (const std::string& password : passwords) {
    SCOPED_TRACE(password);
    ExpectNowhere(password);
  }
  ExpectNowhere(SysdbaPassword());
  // The failures did happen where the values would have shown.
  EXPECT_TRUE(Contains(log, "Импортировано: 5. Ошибок: 4.")) << log;
  EXPECT_TRUE(Contains(log, "Problematic key value is (\"PWD\" = '***')")) << log;
  EXPECT_TRUE(Contains(log, "weak password ***")) << log;
  for (int line = 2; line <= 5; ++line) {
    const size_t at = log.find(FailureHead(line));
    ASSERT_NE(at, std::string::npos) << log;
    const std::string next = line < 5 ? FailureHead(line + 1) : "Импорт \"Организации\" завершен";
    const std::string entry = log.substr(at, log.find(next, at) - at);
    SCOPED_TRACE(entry);
    EXPECT_TRUE(Contains(entry, line == 5 ? "Update tbPersonalAccounts set " : "insert into tbPersonalAccounts("));
    EXPECT_TRUE(Contains(entry, kMask));
  }
  // The database got the password itself; only the log is masked.
  EXPECT_EQ(base.QueryText("select PersonalAccount || ':' || PWD from tbPersonalAccounts;"), "ЛС-1:Se'cret-One");
}

// Empty DBUser and DBPass leave the connection without them, and the client
// library takes ISC_USER and ISC_PASSWORD from the environment instead;
// values in import.ini win over the environment.
TEST_F(SecretsTest, EmptyCredentialsFallBackToTheClientLibrarysEnvironment) {
  struct Case {
    const char* name;
    std::string credentials;  // lines of import.ini
    std::string isc_password;
    int exit_code;
    std::string blocked;
  };
  const std::string real = SysdbaPassword();
  const Case cases[] = {
      {"keys empty, right password in the environment", Credentials("", ""), real, 0, "5550001"},
      {"keys missing, right password in the environment", "", real, 0, "5550001"},
      {"keys empty, wrong password in the environment", Credentials("", ""), kWrongPassword, 2, ""},
      {"DBPass wins over a wrong environment", Credentials("SYSDBA", real), kWrongPassword, 0, "5550001"},
      {"a wrong DBPass is not saved by the environment", Credentials("SYSDBA", kWrongPassword), real, 2, ""},
  };
  const std::string server = base.ServerPath();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    base.Exec("DELETE FROM tbBadPhones;");
    copy.WriteIni(Ini(server, c.credentials));
    EXPECT_EQ(Run("4", "SYSDBA", c.isc_password), c.exit_code) << copy.last_output();
    EXPECT_EQ(Blocked(), c.blocked);
    if (c.exit_code == 2) ExpectOnlyConnectionFailure(copy.LogUtf8());
    ExpectNowhere(kWrongPassword);
    ExpectNowhere(real);
  }
}

// Where the password comes from when import.ini leaves DBPass empty, and
// what a password file must be to be taken.
TEST_F(SecretsTest, PasswordFromAFileOfItsOwn) {
  namespace fs = std::filesystem;
  const std::string real = SysdbaPassword();
  struct File {
    const char* name;  // under the test's directory; empty: no file
    std::string text;  // Windows-1251 bytes
    fs::perms mode;
  };
  constexpr fs::perms k600 = fs::perms::owner_read | fs::perms::owner_write;
  constexpr fs::perms k640 = k600 | fs::perms::group_read;
  constexpr fs::perms k644 = k640 | fs::perms::others_read;
  constexpr fs::perms k400 = fs::perms::owner_read;
  struct Case {
    const char* name;
    std::string credentials;  // lines of import.ini
    std::vector<File> files;
    std::string isc_password;
    bool with_credentials;  // CREDENTIALS_DIRECTORY names creds/
    int exit_code;
    std::string failure;  // the reason in the connection failure's entry, with the test's directory as @
  };
  const auto file_line = [](const std::string& path) { return "DBUser=SYSDBA\r\nDBPassFile=" + path + "\r\n"; };
  const std::string dir = base.dir();
  const Case cases[] = {
      {"DBPassFile, mode 600", file_line(dir + "/pass"), {{"pass", real + "\n", k600}}, "", false, 0, ""},
      {"DBPassFile, mode 640, CR LF and more lines",
       file_line(dir + "/pass"),
       {{"pass", real + "\r\nsecond line\r\n", k640}},
       "",
       false,
       0,
       ""},
      {"DBPassFile without a line end, after a byte-order mark",
       file_line(dir + "/pass"),
       {{"pass", "\xEF\xBB\xBF" + real, k600}},
       "",
       false,
       0,
       ""},
      {"DBPassFile relative to import.ini", file_line("secret/pass"), {{"secret/pass", real, k600}}, "", false, 0, ""},
      {"DBPassFile, user from ISC_USER",
       "DBUser=\r\nDBPassFile=" + dir + "/pass\r\n",
       {{"pass", real, k600}},
       "",
       false,
       0,
       ""},
      {"DBPassFile with a wrong password",
       file_line(dir + "/pass"),
       {{"pass", Win1251(kWrongPassword), k600}},
       real,
       false,
       2,
       "Your user name and password are not defined"},
      {"DBPassFile missing",
       file_line(dir + "/absent"),
       {},
       real,
       false,
       2,
       "файл пароля \"@/absent\" (DBPassFile) не читается: No such file or directory"},
      {"DBPassFile a directory",
       file_line(dir + "/secret"),
       {{"secret/other", real, k600}},
       real,
       false,
       2,
       "файл пароля \"@/secret\" (DBPassFile) не читается: Is a directory"},
      {"DBPassFile empty",
       file_line(dir + "/pass"),
       {{"pass", "", k600}},
       real,
       false,
       2,
       "файл пароля \"@/pass\" (DBPassFile) пуст"},
      {"DBPassFile with an empty first line",
       file_line(dir + "/pass"),
       {{"pass", "\r\n" + real, k600}},
       real,
       false,
       2,
       "файл пароля \"@/pass\" (DBPassFile) пуст"},
      {"DBPassFile readable by everyone",
       file_line(dir + "/pass"),
       {{"pass", real, k644}},
       real,
       false,
       2,
       "файл пароля \"@/pass\" (DBPassFile) может прочесть любой пользователь (права 0644): пароль не взят; "
       "оставьте чтение владельцу и группе (chmod o-rwx)"},
      {"the service's credential", Credentials("SYSDBA", ""), {{"creds/dbpass", real, k400}}, "", true, 0, ""},
      {"the service's credential empty",
       Credentials("SYSDBA", ""),
       {{"creds/dbpass", "", k400}},
       real,
       true,
       2,
       "файл пароля \"@/creds/dbpass\" (учетные данные службы) пуст"},
      {"credentials without dbpass: ISC_PASSWORD",
       Credentials("", ""),
       {{"creds/other", "x", k400}},
       real,
       true,
       0,
       ""},
      {"DBPass before DBPassFile",
       Credentials("SYSDBA", real) + "DBPassFile=" + dir + "/absent\r\n",
       {},
       "",
       false,
       0,
       ""},
      {"DBPassFile before the credential",
       file_line(dir + "/pass"),
       {{"pass", real, k600}, {"creds/dbpass", Win1251(kWrongPassword), k400}},
       "",
       true,
       0,
       ""},
      {"the credential before ISC_PASSWORD",
       Credentials("SYSDBA", ""),
       {{"creds/dbpass", Win1251(kWrongPassword), k400}},
       real,
       true,
       2,
       "Your user name and password are not defined"},
  };
  const std::string server = base.ServerPath();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    base.Exec("DELETE FROM tbBadPhones;");
    for (const char* made : {"pass", "secret", "creds"}) fs::remove_all(dir + "/" + made);
    fs::create_directory(dir + "/creds");
    for (const File& f : c.files) {
      fs::create_directories(fs::path(dir + "/" + f.name).parent_path());
      std::ofstream(dir + "/" + f.name, std::ios::binary) << f.text;
      fs::permissions(dir + "/" + f.name, f.mode, fs::perm_options::replace);
    }
    copy.WriteIni(Ini(server, c.credentials));
    EXPECT_EQ(Run("4", "SYSDBA", c.isc_password, c.with_credentials ? dir + "/creds" : ""), c.exit_code)
        << copy.last_output();
    EXPECT_EQ(Blocked(), c.exit_code == 0 ? "5550001" : "");
    if (c.exit_code == 2) {
      ExpectOnlyConnectionFailure(copy.LogUtf8());
      std::string failure = c.failure;
      if (const size_t at = failure.find('@'); at != std::string::npos) failure.replace(at, 1, dir);
      EXPECT_TRUE(Contains(copy.LogUtf8(), failure)) << copy.LogUtf8();
    }
    ExpectNowhere(kWrongPassword);
    ExpectNowhere(real);
  }
}

}  // namespace

}  // namespace utimport
