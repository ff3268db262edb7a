#include "tests/support/TestDatabase.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "tests/support/FileText.h"
#include "tests/support/ProcessRun.h"
#include "tests/support/TextHelpers.h"
#include "text/Cp1251.h"

#ifndef UT_SOURCE_DIR
#error "UT_SOURCE_DIR must name the source directory"
#endif

namespace utimport {

namespace {

namespace fs = std::filesystem;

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

// A script the database is made from, which must be there to be read.
std::string ScriptText(const std::string& path) {
  if (access(path.c_str(), R_OK) != 0) throw std::runtime_error("cannot read " + path);
  return FileText(path);
}

std::string SourceText(const std::string& relative) { return ScriptText(std::string(UT_SOURCE_DIR) + "/" + relative); }

// FNV-1a, 64 bits: a name for a cache entry, not a defence against anyone.
std::uint64_t Fnv1a(const std::string& text, std::uint64_t hash = 14695981039346656037ull) {
  for (const char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  return hash;
}

// The engine that makes the databases, as its isql-fb names itself
// ("ISQL Version: LI-V3.0.11.33637 Firebird 3.0"). Firebird 3 and 4 write
// on-disk formats that the other cannot open, and a test program may run
// inside the Firebird 4 chroot, where the plain isql-fb is Firebird 4's.
std::string EngineIdentity() {
  std::vector<std::string> argv = IsqlCommand();
  argv.push_back("-z");
  const CommandResult ran = RunCommand(argv);
  const std::string first_line = ran.output.substr(0, ran.output.find('\n'));
  if (ran.exit_code != 0 || first_line.empty())
    throw std::runtime_error("isql-fb -z does not name its version (exit code " + std::to_string(ran.exit_code) +
                             "):\n" + ran.output + ran.errors);
  return first_line;
}

// Takes an exclusive lock on the file for the life of the object; the
// system releases it should the process die.
class FileLock {
 public:
  explicit FileLock(const std::string& path) : fd_(open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
    if (fd_ < 0) throw std::runtime_error("cannot open " + path + ": " + std::strerror(errno));
    while (flock(fd_, LOCK_EX) != 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      close(fd_);
      throw std::runtime_error("cannot lock " + path + ": " + std::strerror(error));
    }
  }
  ~FileLock() { close(fd_); }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
  int fd_;
};

// The schema-only database, made once by scripts/create_database.sh and
// copied by every TestDatabase: making one takes isql-fb a few hundred
// milliseconds on a quiet machine (every DDL commit is written through to
// the disk) and seconds on a busy one, a copy a few milliseconds.
//
// The cache lives under $TMPDIR, where an engine in a chroot sees it too,
// one directory per user, one file per engine and per text of the schema
// and of the script (a change to either makes a new file). ctest runs every
// test as a process of its own, side by side: the first that finds no file
// makes it under a lock while the others wait, in a directory of its own,
// and renames it into place once isql-fb and gfix have ended. So a file
// there is always complete, closed and attached by nobody (nobody opens it
// but to copy it), with forced writes off, as the script leaves it.
std::string SchemaDatabase() {
  // The cache directory and the entry's name, once per process: the
  // engine's name costs a run of isql-fb.
  static const std::pair<std::string, std::string> kEntry = [] {
    const std::string key_text =
        EngineIdentity() + '\0' + SourceText("schema/schema.sql") + '\0' + SourceText("scripts/create_database.sh");
    char key[17];
    std::snprintf(key, sizeof key, "%016llx", static_cast<unsigned long long>(Fnv1a(key_text)));
    return std::make_pair(TempRoot() + "/utimport-schema-" + std::to_string(geteuid()), std::string(key));
  }();
  const auto& [cache, key] = kEntry;
  if (mkdir(cache.c_str(), 0700) != 0 && errno != EEXIST)
    throw std::runtime_error("cannot make " + cache + ": " + std::strerror(errno));
  const std::string file = cache + "/" + key + ".fdb";
  const FileLock lock(cache + "/" + key + ".lock");
  if (fs::exists(file)) return file;
  // Made beside the cache file, so that the rename only gives it its name.
  const TempDir work(key, cache);
  const std::string made = work.path() + "/schema.fdb";
  const CommandResult created = RunCommand({"bash", std::string(UT_SOURCE_DIR) + "/scripts/create_database.sh", made});
  if (created.exit_code != 0)
    throw std::runtime_error("creating the schema database failed:\n" + created.output + created.errors);
  fs::rename(made, file);
  return file;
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

TestDatabase::TestDatabase(const std::vector<std::string>& extra_scripts)
    : dir_("utdb"), path_(dir_.path() + "/test.fdb") {
  fs::copy_file(SchemaDatabase(), path_);
  if (extra_scripts.empty()) return;
  // One isql session, each script committed, as scripts/create_database.sh
  // runs them after the schema.
  std::string body;
  for (const std::string& script : extra_scripts) body += ScriptText(script) + "\nCOMMIT;\n";
  RunIsql(body);
}

std::string TestDatabase::RunIsql(const std::string& utf8_body) const {
  return RunIsqlScript(dir_.path(), path_, "", utf8_body);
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
  const std::string version = QueryText("select rdb$get_context('SYSTEM', 'ENGINE_VERSION') from rdb$database;");
  try {
    return std::stoi(version);
  } catch (const std::exception&) {
    throw std::runtime_error("unexpected engine version \"" + version + "\"");
  }
}

std::string RunIsqlScript(const std::string& scratch_dir, const std::string& database, const std::string& password,
                          const std::string& utf8_body) {
  const std::string script_path = scratch_dir + "/.isql-script.sql";
  {
    // isql-fb drops non-ASCII bytes that come through standard input, so the
    // script always goes through a file.
    std::ofstream script(script_path, std::ios::binary | std::ios::trunc);
    script << Win1251("SET NAMES WIN1251;\nSET SQL DIALECT 1;\nCONNECT " + QuotedSqlString(database) +
                      " USER 'SYSDBA'" + (password.empty() ? "" : " PASSWORD " + QuotedSqlString(password)) + ";\n" +
                      utf8_body + "\nCOMMIT;\n");
  }
  std::vector<std::string> argv = IsqlCommand();
  argv.insert(argv.end(), {"-q", "-bail", "-i", script_path});
  CommandResult ran = RunCommand(argv);
  std::remove(script_path.c_str());
  if (ran.exit_code != 0)
    throw std::runtime_error("isql-fb on " + database + " failed (exit code " + std::to_string(ran.exit_code) + "):\n" +
                             Utf8(ran.output + ran.errors) + "\nscript:\n" + utf8_body);
  return Utf8(ran.output);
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
    if (line.rfind(key, 0) != 0) continue;
    std::string value = Trimmed(line.substr(key.size()));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
      value = value.substr(1, value.size() - 2);
    return value;
  }
  throw std::runtime_error("no ISC_PASSWORD in " + file);
}

}  // namespace utimport
