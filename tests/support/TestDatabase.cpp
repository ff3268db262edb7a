/*
 * Makes a Firebird database for a test by running scripts outside the process and reading their
 * exit codes and output. The constructor builds the file with create_database.sh. After that Exec,
 * QueryText and EngineMajorVersion all pass through RunIsql, which takes and returns UTF-8 while
 * isql-fb itself works in Windows-1251. The free functions at the end describe the tests' server
 * from environment variables, and ServerPath ties the two halves together by opening up the file's
 * permissions before it returns a connection string.
 */
#include "tests/support/TestDatabase.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include "tests/support/ProcessRun.h"
#include "tests/support/TextHelpers.h"
#include "text/Cp1251.h"

#ifndef UT_SOURCE_DIR
#error "UT_SOURCE_DIR must name the source directory"
#endif

namespace utimport {

namespace {

const char* const kPasswordFile = "/etc/firebird/3.0/SYSDBA.password";
// scripts/firebird_server.sh binds the server to this address only.
const char* const kServerHost = "127.0.0.1";
const char* const kSharedPort = "3050";

// A variable that is set but empty counts as unset, so the fallback applies in both cases.
std::string Environment(const char* name, const std::string& fallback) {
  const char* value = std::getenv(name);
  return value && *value ? value : fallback;
}

// isql-fb of the engine whose databases the tests make: Firebird 4's inside
// its chroot when UTIMPORT_FIREBIRD4_CHROOT names one (as for
// scripts/create_database.sh), else the machine's own. The machine's own
// Firebird variables name its directories, not the chroot's.
std::vector<std::string> IsqlCommand() {
  const std::string chroot = Environment("UTIMPORT_FIREBIRD4_CHROOT", "");
  if (chroot.empty()) return {"isql-fb"};
  return {"env", "-u", "FIREBIRD", "-u", "FIREBIRD_LOCK", "-u", "FIREBIRD_TMP", "chroot", chroot, "isql-fb"};
}

// As root, ownership moves to the firebird user and the narrower owner_mode is enough. When the
// user is missing or chown is refused, the owner stays and everyone_mode has to admit the server
// instead; only a failure of that second way throws.
void HandToFirebirdUser(const std::string& path, mode_t owner_mode, mode_t everyone_mode) {
  const passwd* firebird = getpwnam("firebird");
  if (firebird != nullptr && chown(path.c_str(), firebird->pw_uid, firebird->pw_gid) == 0) {
    chmod(path.c_str(), owner_mode);
    return;
  }
  // Not root (or no firebird user): let anyone in, which is what counts here.
  if (chmod(path.c_str(), everyone_mode) != 0)
    throw std::runtime_error("cannot open " + path + " to the server's user");
}

}  // namespace

TestDatabase::TestDatabase() : TestDatabase(std::vector<std::string>{}) {}

// path_ is built from dir_, which the class declares first and so initialises first. If the script
// fails and this throws, dir_ is already complete, so its destructor removes the half-made
// database.
TestDatabase::TestDatabase(const std::vector<std::string>& extra_scripts)
    : dir_("utdb"), path_(dir_.path() + "/test.fdb") {
  std::vector<std::string> argv{"bash", std::string(UT_SOURCE_DIR) + "/scripts/create_database.sh",
                                path_};
  argv.insert(argv.end(), extra_scripts.begin(), extra_scripts.end());
  CommandResult created = RunCommand(argv);
  if (created.exit_code != 0)
    throw std::runtime_error("creating the test database failed:\n" + created.output +
                             created.errors);
}

std::string TestDatabase::RunIsql(const std::string& utf8_body) const {
  const std::string script_path = dir_.path() + "/.isql-script.sql";
  {
    // isql-fb drops non-ASCII bytes that come through standard input, so the
    // script always goes through a file.
    std::ofstream script(script_path, std::ios::binary | std::ios::trunc);
    // The statement text is converted as a whole, so its bytes agree with the SET NAMES line. The
    // inner block closes the stream, which flushes the file before isql-fb reads it.
    script << Win1251("SET NAMES WIN1251;\nSET SQL DIALECT 1;\nCONNECT " +
                      QuotedSqlString(path_) + " USER 'SYSDBA';\n" + utf8_body + "\nCOMMIT;\n");
  }
  std::vector<std::string> argv = IsqlCommand();
  argv.insert(argv.end(), {"-q", "-bail", "-i", script_path});
  CommandResult ran = RunCommand(argv);
  // Deleted before the exit code is checked, so a failing script leaves no file behind either.
  std::remove(script_path.c_str());
  if (ran.exit_code != 0)
    throw std::runtime_error("isql-fb failed (exit code " + std::to_string(ran.exit_code) +
                             "):\n" + Utf8(ran.output + ran.errors) + "\nscript:\n" + utf8_body);
  return Utf8(ran.output);
}

void TestDatabase::Exec(const std::string& utf8_sql) const { RunIsql(utf8_sql); }

std::string TestDatabase::QueryText(const std::string& utf8_sql) const {
  return CompactLines(RunIsql("SET HEADING OFF;\n" + utf8_sql));
}

std::string TestDatabase::ServerPath() const {
  // The server needs both: access to the directory to reach the file, and write access to the file
  // itself.
  HandToFirebirdUser(dir_.path(), 0770, 0777);
  HandToFirebirdUser(path_, 0660, 0666);
  return ThroughServer(path_);
}

int TestDatabase::EngineMajorVersion() const {
  const std::string version =
      QueryText("select rdb$get_context('SYSTEM', 'ENGINE_VERSION') from rdb$database;");
  try {
    // stoi stops at the first character that is not a digit, so "4.0.1" gives 4. Text with no
    // leading number throws, and is reported below with the text itself.
    return std::stoi(version);
  } catch (const std::exception&) {
    throw std::runtime_error("unexpected engine version \"" + version + "\"");
  }
}

std::string ThroughServer(const std::string& path) {
  const std::string port = Environment("UTIMPORT_FIREBIRD_PORT", kSharedPort);
  std::string server = Environment("UTIMPORT_FIREBIRD_HOST", kServerHost);
  if (port != kSharedPort) server += "/" + port;
  return server + ":" + path;
}

std::string SysdbaPassword() {
  const std::string file = Environment("UTIMPORT_FIREBIRD_PASSWORD_FILE", kPasswordFile);
  std::ifstream in(file);
  std::string line;
  const std::string key = "ISC_PASSWORD=";
  while (std::getline(in, line)) {
    // The key must stand at the very start of the line, so commented or indented lines are passed
    // over. The first match wins.
    if (line.rfind(key, 0) != 0) continue;
    std::string value = Trimmed(line.substr(key.size()));
    // One pair of matching quotes is taken off, so 'abc' gives abc. The size check keeps a lone
    // quote from counting as both ends.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
      value = value.substr(1, value.size() - 2);
    return value;
  }
  // Also reached when the file cannot be opened, since getline then fails at once.
  throw std::runtime_error("no ISC_PASSWORD in " + file);
}

}  // namespace utimport
