#include "tests/support/TestDatabase.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include "platform/Cp1251.h"
#include "tests/support/ProcessRun.h"
#include "tests/support/TextHelpers.h"

#ifndef UT_SOURCE_DIR
#error "UT_SOURCE_DIR must name the source directory"
#endif

namespace {

const char* const kPasswordFile = "/etc/firebird/3.0/SYSDBA.password";
// scripts/firebird_server.sh binds the server to this address only.
const char* const kServerHost = "127.0.0.1";

void HandToFirebirdUser(const std::string& path, mode_t ownerMode, mode_t everyoneMode) {
  const passwd* firebird = getpwnam("firebird");
  if (firebird != nullptr && chown(path.c_str(), firebird->pw_uid, firebird->pw_gid) == 0) {
    chmod(path.c_str(), ownerMode);
    return;
  }
  // Not root (or no firebird user): let anyone in, which is what counts here.
  if (chmod(path.c_str(), everyoneMode) != 0)
    throw std::runtime_error("cannot open " + path + " to the server's user");
}

}  // namespace

TestDatabase::TestDatabase() : TestDatabase(std::vector<std::string>{}) {}

TestDatabase::TestDatabase(const std::vector<std::string>& extraScripts)
    : dir_("utdb"), path_(dir_.path() + "/test.fdb") {
  std::vector<std::string> argv{"bash", std::string(UT_SOURCE_DIR) + "/scripts/create_database.sh",
                                path_};
  argv.insert(argv.end(), extraScripts.begin(), extraScripts.end());
  CommandResult created = RunCommand(argv);
  if (created.exitCode != 0)
    throw std::runtime_error("creating the test database failed:\n" + created.output +
                             created.errors);
}

std::string TestDatabase::RunIsql(const std::string& utf8Body) const {
  const std::string scriptPath = dir_.path() + "/.isql-script.sql";
  {
    // isql-fb drops non-ASCII bytes that come through standard input, so the
    // script always goes through a file.
    std::ofstream script(scriptPath, std::ios::binary | std::ios::trunc);
    script << Win1251("SET NAMES WIN1251;\nSET SQL DIALECT 1;\nCONNECT " +
                      QuotedSqlString(path_) + " USER 'SYSDBA';\n" + utf8Body + "\nCOMMIT;\n");
  }
  CommandResult ran = RunCommand({"isql-fb", "-q", "-bail", "-i", scriptPath});
  std::remove(scriptPath.c_str());
  if (ran.exitCode != 0)
    throw std::runtime_error("isql-fb failed (exit code " + std::to_string(ran.exitCode) +
                             "):\n" + Utf8(ran.output + ran.errors) + "\nscript:\n" + utf8Body);
  return Utf8(ran.output);
}

void TestDatabase::Exec(const std::string& utf8Sql) const { RunIsql(utf8Sql); }

std::string TestDatabase::QueryText(const std::string& utf8Sql) const {
  return CompactLines(RunIsql("SET HEADING OFF;\n" + utf8Sql));
}

std::string TestDatabase::ServerPath() const {
  HandToFirebirdUser(dir_.path(), 0770, 0777);
  HandToFirebirdUser(path_, 0660, 0666);
  return std::string(kServerHost) + ":" + path_;
}

std::string SysdbaPassword() {
  std::ifstream in(kPasswordFile);
  std::string line;
  const std::string key = "ISC_PASSWORD=";
  while (std::getline(in, line)) {
    if (line.rfind(key, 0) != 0) continue;
    std::string value = Trimmed(line.substr(key.size()));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
      value = value.substr(1, value.size() - 2);
    return value;
  }
  throw std::runtime_error(std::string("no ISC_PASSWORD in ") + kPasswordFile);
}
