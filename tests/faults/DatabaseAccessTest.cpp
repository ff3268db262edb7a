// The database cannot be reached as import.ini describes it, or is reached
// with the wrong character set.
//
// Not reachable: the run ends before anything else with the one "ERROR:"
// entry of a failed connection, carrying the engine's reason, and exit
// code 2; nothing is imported and nothing rejected.
//
// A wrong DBLang that exists (UTF8): the program's text is Windows-1251
// bytes, which the server then reads as UTF-8. A statement with Cyrillic
// text fails in the server, so the line is rejected and counted like any
// failed line; nothing garbled is stored, and the finish message does not
// hide the failures. Import 1 puts Cyrillic text into every line's
// statements (the account value's name), so all its lines fail.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>

#include "db/Database.h"
#include "tests/faults/FaultSupport.h"
#include "tests/support/CaseName.h"
#include "tests/support/ProcessRun.h"
#include "tests/support/TestDatabase.h"
#include "text/Cp1251.h"

namespace utimport {

namespace {

using utimport::operator<<;  // cases print as their names (tests/support/CaseName.h)

namespace fs = std::filesystem;

// An attachment held by the test process itself: the embedded engine lets
// one process at a time open a database file.
class Holder {
 public:
  explicit Holder(const std::string& path) {
    db_.SetDatabaseName(path);
    db_.SetParam("user_name", "SYSDBA");
    db_.Open();
  }

 private:
  Database db_;
};

void WriteIni(const InstalledCopy& copy, const std::string& db_file, const std::string& db_lang,
              const std::string& password = "") {
  copy.WriteIni("[DB]\r\nDBFile=" + db_file + "\r\nDBUser=SYSDBA\r\nDBPass=" + password + "\r\nDBLang=" + db_lang +
                "\r\nProtocol=1\r\n");
}

struct Unreachable {
  const char* name;
  // Writes import.ini, with whatever else the case needs, and returns what
  // must stay in place while the program runs.
  std::shared_ptr<void> (*arrange)(const TestDatabase& base, const InstalledCopy& copy);
};

const Unreachable kUnreachable[] = {
    {"IsADirectory",
     [](const TestDatabase& base, const InstalledCopy& copy) -> std::shared_ptr<void> {
       WriteIni(copy, base.dir(), "WIN1251");
       return nullptr;
     }},
    {"NotADatabase",
     [](const TestDatabase& base, const InstalledCopy& copy) -> std::shared_ptr<void> {
       const std::string junk = base.dir() + "/junk.fdb";
       std::ofstream(junk, std::ios::binary) << std::string(16384, 'Z');
       WriteIni(copy, junk, "WIN1251");
       return nullptr;
     }},
    {"OpenedByAnotherProcess",
     [](const TestDatabase& base, const InstalledCopy& copy) -> std::shared_ptr<void> {
       WriteIni(copy, base.path(), "WIN1251");
       return std::make_shared<Holder>(base.path());
     }},
    {"UnknownCharacterSet",
     [](const TestDatabase& base, const InstalledCopy& copy) -> std::shared_ptr<void> {
       WriteIni(copy, base.path(), "WIN9999");
       return nullptr;
     }},
    {"UnreadableForTheServer",
     [](const TestDatabase& base, const InstalledCopy& copy) -> std::shared_ptr<void> {
       base.ServerPath();
       // The server never runs as root, so the bits stop it; they are given
       // back when the server goes, for the check afterwards.
       fs::permissions(base.path(), fs::perms::none);
       std::shared_ptr<PrivateServer> server(new PrivateServer, [path = base.path()](PrivateServer* s) {
         delete s;
         fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
       });
       WriteIni(copy, server->Path(base.path()), "WIN1251", SysdbaPassword());
       return server;
     }},
};

class UnreachableDatabaseTest : public FaultTest, public ::testing::WithParamInterface<Unreachable> {
 protected:
  UnreachableDatabaseTest() : FaultTest(BlockedNumbersImport(2)) {
    base.Exec(DefinitionSql(import, Input(), 0));
    WriteInput(Input(), import.lines);
  }
};

TEST_P(UnreachableDatabaseTest, RunEndsWithTheConnectionFailureAndExitCode2) {
  RunResult r{};
  {
    std::shared_ptr<void> in_place = GetParam().arrange(base, copy);
    r = copy.Run({"4"});
  }
  EXPECT_EQ(r.exit_code, 2) << copy.last_output();
  const Entries m = Messages(Utf8(r.log));
  ASSERT_EQ(m.size(), 1u) << ::testing::PrintToString(m);
  // The engine's reason between the quotes.
  EXPECT_TRUE(StartsWith(m[0], kConnectFailedPrefix) && m[0].back() == '"' &&
              m[0].size() > std::string(kConnectFailedPrefix).size() + 1)
      << m[0];
  EXPECT_FALSE(fs::exists(app.path() + "/import.log"));
  EXPECT_EQ(base.QueryText(import.footprint_query), "");
}

INSTANTIATE_TEST_SUITE_P(Faults, UnreachableDatabaseTest, ::testing::ValuesIn(kUnreachable), CaseName());

TEST(DatabaseCharacterSetTest, Utf8ConnectionRejectsCyrillicLinesAndStoresNoGarble) {
  FaultImport subscribers = SubscribersImport(3);
  // The name travels through the connection as well, and would come back
  // in UTF-8.
  subscribers.import_name = "Subscribers";
  TestDatabase db;
  db.Exec(DefinitionSql(subscribers, db.dir() + "/input.txt", 0));
  WriteInput(db.dir() + "/input.txt", subscribers.lines);
  TempDir app("ut-faultapp");
  InstalledCopy copy(app.path());
  WriteIni(copy, db.path(), "UTF8");

  const RunResult r = copy.Run({"1"});
  EXPECT_EQ(r.exit_code, 1) << copy.last_output();  // to the end, with rejected lines
  const Entries m = Messages(Utf8(r.log));
  ASSERT_EQ(m.size(), 7u) << ::testing::PrintToString(m);
  EXPECT_EQ(m[0], ConnectedMessage(db.path()));
  EXPECT_EQ(m[1], StartedMessage(subscribers.import_name));
  for (int line = 1; line <= 3; ++line)
    EXPECT_TRUE(StartsWith(m[1 + line], LineFailurePrefix(line)) &&
                m[1 + line].find("Malformed string") != std::string::npos)
        << m[1 + line];
  EXPECT_EQ(m[5], FinishedMessage(subscribers.import_name, 3, 3));
  EXPECT_EQ(m[6], kDisconnected);
  EXPECT_EQ(copy.ImportLogUtf8(), RejectedLines(subscribers.lines));
  EXPECT_EQ(db.QueryText(subscribers.footprint_query), subscribers.footprint(0));
}

}  // namespace

}  // namespace utimport
