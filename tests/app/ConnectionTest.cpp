// Connecting and disconnecting the data module from the settings file, with
// the event log caught in memory: the messages under each Protocol value,
// the failures with the server's text, and the character set from DBLang.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "app/Connection.h"
#include "db/DataModule.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/TestDatabase.h"
#include "text/Cp1251.h"

namespace utimport {

namespace {

using Entries = std::vector<std::string>;

// import.ini from UTF-8 lines, stored in Windows-1251 as an operator's editor would.
std::string WriteIni(const std::string& dir, const std::string& utf8_text) {
  const std::string path = dir + "/import.ini";
  std::ofstream(path, std::ios::binary | std::ios::trunc) << Win1251(utf8_text);
  return path;
}

std::string IniFor(const std::string& db_file, const std::string& extra_lines) {
  return "[DB]\r\nDBFile=" + db_file + "\r\nDBUser=SYSDBA\r\n" + extra_lines;
}

std::string Connected(const std::string& db_file) { return "Подключение к БД \"" + db_file + "\" успешно"; }
// Every entry, for a failure message.
std::string Joined(const CapturedLog& log) {
  std::string all;
  for (const std::string& e : log.Utf8Entries()) all += e + "\n";
  return all;
}

const char* const kDisconnected = "Отключение от БД  успешно";
const char* const kFailedPrefix = "ERROR:Ошибка подкдючения к БД \"";

// The text between the double quotes of a connection failure entry, which
// ends with `after`; fails the test when the entry has another form.
std::string FailureText(const std::string& utf8_entry, const std::string& after = "") {
  const std::string prefix = kFailedPrefix;
  const std::string suffix = "\"" + after;
  EXPECT_EQ(utf8_entry.rfind(prefix, 0), 0u) << utf8_entry;
  const bool ends = utf8_entry.size() >= prefix.size() + suffix.size() &&
                    utf8_entry.compare(utf8_entry.size() - suffix.size(), suffix.size(), suffix) == 0;
  EXPECT_TRUE(ends) << utf8_entry;
  if (!ends) return "";
  return utf8_entry.substr(prefix.size(), utf8_entry.size() - prefix.size() - suffix.size());
}

TEST(Connection, MessagesFollowProtocol) {
  struct Case {
    const char* protocol_line;
    int verbose;
  };
  const Case cases[] = {
      {"Protocol=1\r\n", 1}, {"Protocol=0\r\n", 0},   {"", 0}, {"Protocol=0x1\r\n", 1}, {"Protocol=yes\r\n", 0},
      {"Protocol=2\r\n", 2}, {"protocol = 1\r\n", 1},
  };
  TestDatabase base;
  for (const Case& c : cases) {
    const std::string ini = WriteIni(base.dir(), IniFor(base.path(), c.protocol_line));
    CapturedLog log;
    DataModule dm;
    std::int32_t verbose = -1;
    ASSERT_TRUE(ConnectDatabase(dm, ini, verbose)) << Joined(log);
    EXPECT_TRUE(dm.connection.Connected());
    EXPECT_EQ(verbose, c.verbose) << c.protocol_line;
    DisconnectDatabase(dm, verbose);
    EXPECT_FALSE(dm.connection.Connected());
    const Entries expected = c.verbose == 1 ? Entries{Connected(base.path()), kDisconnected} : Entries{};
    EXPECT_EQ(log.Utf8Entries(), expected) << c.protocol_line;
  }
}

TEST(Connection, DisconnectCommitsTheOpenTransaction) {
  TestDatabase base;
  const std::string ini = WriteIni(base.dir(), IniFor(base.path(), ""));
  CapturedLog log;
  {
    DataModule dm;
    std::int32_t verbose = 0;
    ASSERT_TRUE(ConnectDatabase(dm, ini, verbose));
    dm.query.SetSQL("insert into tbTerms (TermID, StartDate) values (1, '2001-01-01')");
    dm.query.ExecSQL();
    ASSERT_TRUE(dm.transaction.Active());
    DisconnectDatabase(dm, verbose);
    EXPECT_FALSE(dm.transaction.Active());
    EXPECT_FALSE(dm.connection.Connected());
  }
  EXPECT_EQ(base.QueryText("select count(*) from tbTerms;"), "1");
  EXPECT_EQ(log.Entries(), Entries{});
}

TEST(Connection, DisconnectFailureIsLoggedAndStopsThere) {
  // A commit trigger that refuses the commit of a transaction that asked for it.
  TestDatabase base;
  base.Exec(R"(
CREATE EXCEPTION exCommitRefused 'commit refused by the test';
SET TERM ^;
CREATE TRIGGER trRefuseCommit ON TRANSACTION COMMIT AS
BEGIN
  IF (RDB$GET_CONTEXT('USER_TRANSACTION', 'refuse') = '1') THEN EXCEPTION exCommitRefused;
END^
SET TERM ;^
)");
  const std::string ini = WriteIni(base.dir(), IniFor(base.path(), "Protocol=1\r\n"));
  CapturedLog log;
  DataModule dm;
  std::int32_t verbose = 0;
  ASSERT_TRUE(ConnectDatabase(dm, ini, verbose));
  dm.query.SetSQL("select RDB$SET_CONTEXT('USER_TRANSACTION', 'refuse', '1') from RDB$DATABASE");
  dm.query.Open();
  dm.query.Close();
  log.Clear();
  DisconnectDatabase(dm, verbose);
  const Entries entries = log.Utf8Entries();
  ASSERT_EQ(entries.size(), 1u);
  const std::string prefix = "ERROR:Ошибка отключения от БД \"";
  EXPECT_EQ(entries[0].rfind(prefix, 0), 0u) << entries[0];
  EXPECT_NE(entries[0].find("commit refused by the test"), std::string::npos) << entries[0];
  EXPECT_EQ(entries[0].back(), '"');
  // The close after the failed commit is not carried out.
  EXPECT_TRUE(dm.connection.Connected());
}

TEST(Connection, FailuresAreLoggedWithTheServersText) {
  TestDatabase base;
  const std::string absent = base.dir() + "/absent.fdb";
  struct Case {
    const char* name;
    std::string ini;   // empty: no settings file at all
    std::string text;  // expected inside the quotes
  };
  const Case cases[] = {
      {"database file missing", IniFor(absent, "Protocol=1\r\n"), absent},
      {"database file missing, Protocol 0", IniFor(absent, ""), absent},
      {"password refused by the server", IniFor(base.ServerPath(), "DBPass=surely-not-the-password\r\nProtocol=1\r\n"),
       "password"},
      {"unknown character set", IniFor(base.path(), "DBLang=NO_SUCH_CHARSET\r\nProtocol=1\r\n"), "NO_SUCH_CHARSET"},
      // The client library is not asked to open an empty name: the
      // settings are the reason, and the whole of it.
      {"no settings file", "", "файл настроек \""},
  };
  for (const Case& c : cases) {
    TempDir dir("utini");
    const std::string ini = c.ini.empty() ? dir.path() + "/import.ini" : WriteIni(dir.path(), c.ini);
    CapturedLog log;
    DataModule dm;
    std::int32_t verbose = 0;
    EXPECT_FALSE(ConnectDatabase(dm, ini, verbose)) << c.name;
    EXPECT_FALSE(dm.connection.Connected()) << c.name;
    const Entries entries = log.Utf8Entries();
    ASSERT_EQ(entries.size(), 1u) << c.name;
    const std::string inner = FailureText(entries[0]);
    EXPECT_FALSE(inner.empty()) << c.name;
    if (c.ini.empty())
      EXPECT_EQ(inner, "файл настроек \"" + ini + "\" не найден");
    else
      EXPECT_NE(inner.find(c.text), std::string::npos) << c.name << ": " << inner;
  }
}

TEST(Connection, ThroughTheServerWithTheRightPassword) {
  TestDatabase base;
  const std::string server = base.ServerPath();
  const std::string ini = WriteIni(base.dir(), IniFor(server, "DBPass=" + SysdbaPassword() + "\r\nProtocol=1\r\n"));
  CapturedLog log;
  DataModule dm;
  std::int32_t verbose = 0;
  ASSERT_TRUE(ConnectDatabase(dm, ini, verbose)) << Joined(log);
  DisconnectDatabase(dm, verbose);
  EXPECT_EQ(log.Utf8Entries(), (Entries{Connected(server), kDisconnected}));
}

// The character set of our own attachment, as the server reports it.
int AttachmentCharset(DataModule& dm) {
  dm.query.SetSQL(
      "select MON$CHARACTER_SET_ID from MON$ATTACHMENTS "
      "where MON$ATTACHMENT_ID = CURRENT_CONNECTION");
  dm.query.Open();
  int id = dm.query.Fields(0).AsInteger();
  dm.query.Close();
  return id;
}

TEST(Connection, CharacterSetComesFromDBLang) {
  struct Case {
    const char* db_lang_line;
    std::vector<std::string> params;
    int charset_id;  // RDB$CHARACTER_SETS: NONE 0, UTF8 4, WIN1251 52
  };
  const Case cases[] = {
      // Missing or empty: the data module's "lc_ctype=WIN1251" is removed.
      {"", {"user_name=SYSDBA"}, 0},
      {"DBLang=\r\n", {"user_name=SYSDBA"}, 0},
      {"DBLang=WIN1251\r\n", {"user_name=SYSDBA", "lc_ctype=WIN1251"}, 52},
      {"DBLang=UTF8\r\n", {"user_name=SYSDBA", "lc_ctype=UTF8"}, 4},
  };
  TestDatabase base;
  for (const Case& c : cases) {
    const std::string ini = WriteIni(base.dir(), IniFor(base.path(), c.db_lang_line));
    CapturedLog log;
    DataModule dm;
    ASSERT_EQ(dm.connection.Params(), std::vector<std::string>{"lc_ctype=WIN1251"});
    std::int32_t verbose = 0;
    ASSERT_TRUE(ConnectDatabase(dm, ini, verbose)) << c.db_lang_line;
    std::vector<std::string> sorted = dm.connection.Params();
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::string> expected = c.params;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sorted, expected) << c.db_lang_line;
    EXPECT_EQ(AttachmentCharset(dm), c.charset_id) << c.db_lang_line;
    DisconnectDatabase(dm, verbose);
  }
}

}  // namespace

}  // namespace utimport
