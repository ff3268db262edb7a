// An install whose runs write as a service account (the package's
// `utimport`; here `nobody`), where an operator runs an import as root now
// and then. What a root run creates beside the program (Logs/, the day's
// directory, the hour file, import.log, a lock file) takes the owner of the
// directory it is created in, so the account's next run goes on writing its
// log, import.log and lock file, and nothing is locked away from it. A day
// directory that the account cannot write (one made by root before this
// rule) costs the account's run no entry: its log goes to standard error.
//
// The runs go through the server: the account cannot open the embedded
// engine's lock files. The test runs as root, and skips itself otherwise.
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/faults/FaultSupport.h"
#include "tests/support/CaseName.h"
#include "tests/support/ProcessRun.h"
#include "tests/support/RunSummary.h"
#include "tests/support/TestDatabase.h"
#include "text/Cp1251.h"

namespace utimport {

namespace {

using utimport::operator<<;  // cases print as their names (tests/support/CaseName.h)

namespace fs = std::filesystem;

const char* const kAccount = "nobody";
const char* const kAccountGroup = "nogroup";

struct Owner {
  uid_t uid;
  gid_t gid;
};

// Owner, group and mode of a path, as "uid:gid mode" for messages.
std::string OwnerAndMode(const std::string& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) return "missing";
  char mode[8];
  std::snprintf(mode, sizeof mode, "%o", static_cast<unsigned>(info.st_mode & 07777));
  return std::to_string(info.st_uid) + ":" + std::to_string(info.st_gid) + " " + mode;
}

bool OwnedBy(const std::string& path, const Owner& owner) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0 && info.st_uid == owner.uid && info.st_gid == owner.gid;
}

void Give(const std::string& path, const Owner& owner, fs::perms mode) {
  if (chown(path.c_str(), owner.uid, owner.gid) != 0) throw std::runtime_error("cannot chown " + path);
  fs::permissions(path, mode, fs::perm_options::replace);
}

// Where the program lives, and who owns what beside it before the first run.
struct Layout {
  const char* name;
  // The account owns the program's directory, and everything there is made
  // by the runs. Otherwise it is the package's layout: the directory root's,
  // with Logs/, import.log and the lock file made for the account.
  bool directory_of_the_account;
};

const Layout kLayouts[] = {
    {"Packaged", false},
    {"DirectoryOfTheAccount", true},
};

using fs::perms;
constexpr perms k755 =
    perms::owner_all | perms::group_read | perms::group_exec | perms::others_read | perms::others_exec;
constexpr perms k750 = perms::owner_all | perms::group_read | perms::group_exec;
constexpr perms k644 = perms::owner_read | perms::owner_write | perms::group_read | perms::others_read;
constexpr perms k640 = perms::owner_read | perms::owner_write | perms::group_read;
constexpr perms k600 = perms::owner_read | perms::owner_write;

// Import 4 over three lines, of which the second lacks its number, read
// from the program's directory.
class AccountFixture : public ::testing::Test {
 protected:
  void Prepare(const Layout& layout) {
    if (geteuid() != 0) GTEST_SKIP() << "runs as root and as another account";
    const passwd* user = getpwnam(kAccount);
    const group* grp = getgrnam(kAccountGroup);
    if (user == nullptr || grp == nullptr) GTEST_SKIP() << "no account " << kAccount << ":" << kAccountGroup;
    account = {user->pw_uid, grp->gr_gid};

    copy = std::make_unique<InstalledCopy>(app.path());
    dir = fs::canonical(app.path()).string();
    const std::string input = dir + "/blocked.txt";
    WriteInput(input, {"5550001;1", ";1", "5550003;1"});
    fs::permissions(input, k644, fs::perm_options::replace);
    base.Exec(DefinitionSql(BlockedNumbersImport(3), input, 0));
    copy->WriteIni(IniText(base.ServerPath(), SysdbaPassword()));
    if (layout.directory_of_the_account) {
      Give(dir, account, k755);
      Give(dir + "/import.ini", account, k600);
    } else {
      Give(dir, {0, 0}, k755);
      // The settings: root edits them, the account's group reads them.
      Give(dir + "/import.ini", {0, account.gid}, k640);
      fs::create_directory(dir + "/Logs");
      Give(dir + "/Logs", account, k750);
      std::ofstream(dir + "/import.log").close();
      Give(dir + "/import.log", account, k600);
      std::ofstream(dir + "/import-4.lock").close();
      Give(dir + "/import-4.lock", account, k644);
    }
  }

  // Runs import 4 with the umask given, as root or as the account.
  CommandResult RunAs(bool as_account, const char* umask) {
    std::vector<std::string> argv;
    if (as_account)
      argv = {"setpriv", std::string("--reuid=") + kAccount, std::string("--regid=") + kAccountGroup, "--clear-groups"};
    const std::vector<std::string> run = {"sh", "-c", std::string("umask ") + umask + " && exec \"$0\" \"$@\"",
                                          copy->executable(), "4"};
    argv.insert(argv.end(), run.begin(), run.end());
    RunOptions options;
    options.env = {"LC_ALL=C.UTF-8"};
    options.work_dir = "/";
    return RunCommand(argv, options);
  }

  // Everything under Logs/, with the directories.
  std::vector<std::string> LogTree() const {
    std::vector<std::string> paths;
    for (const auto& entry : fs::recursive_directory_iterator(dir + "/Logs")) paths.push_back(entry.path().string());
    return paths;
  }

  TestDatabase base;
  TempDir app{"ut-account"};
  std::unique_ptr<InstalledCopy> copy;
  std::string dir;  // the program's directory, as the program names it
  Owner account{};
};

class AccountAndRootRunsTest : public AccountFixture, public ::testing::WithParamInterface<Layout> {
 protected:
  void SetUp() override { Prepare(GetParam()); }
};

// The one line that a run with a rejected line leaves on standard error
// when its log was written: the summary, naming an hour file.
void ExpectSummaryAlone(const std::string& errors, const std::string& dir) {
  const std::string start = "Итог: взято строк 3, импортировано 2, отклонено 1; отклоненные строки в \"" + dir +
                            "/import.log\"; причины в журнале событий \"" + dir + "/Logs/";
  EXPECT_EQ(errors.rfind(start, 0), 0u) << errors;
  EXPECT_EQ(errors.find('\n'), errors.size() - 1) << errors;
}

TEST_P(AccountAndRootRunsTest, RootRunLeavesTheAccountEverythingItMade) {
  // An operator's run as root, with a shell's umask, on a day with no log yet.
  const CommandResult root = RunAs(false, "022");
  ASSERT_EQ(root.exit_code, 1) << root.output << root.errors;
  ExpectSummaryAlone(root.errors, dir);
  std::vector<std::string> made = LogTree();  // the day's directory and its hour file
  EXPECT_GE(made.size(), 2u);
  made.insert(made.end(), {dir + "/Logs", dir + "/import.log", dir + "/import-4.lock"});
  for (const std::string& path : made) EXPECT_TRUE(OwnedBy(path, account)) << path << ": " << OwnerAndMode(path);
  // The rejected lines keep their private mode.
  EXPECT_EQ(OwnerAndMode(dir + "/import.log"),
            std::to_string(account.uid) + ":" + std::to_string(account.gid) + " 600");

  // The service's run as the account, with the unit's umask, the same hour
  // or the next.
  const CommandResult service = RunAs(true, "027");
  ASSERT_EQ(service.exit_code, 1) << service.output << service.errors;
  ExpectSummaryAlone(service.errors, dir);
  const Entries log = Messages(copy->LogUtf8());
  size_t finished = 0, lock_unavailable = 0;
  for (const std::string& m : log) {
    if (m == FinishedMessage("Блокированные номера", 3, 1)) ++finished;
    if (m.rfind("Не удалось взять блокировку", 0) == 0) ++lock_unavailable;
  }
  EXPECT_EQ(finished, 2u) << copy->LogUtf8();  // both runs logged to the end
  EXPECT_EQ(lock_unavailable, 0u) << copy->LogUtf8();
  EXPECT_EQ(copy->ImportLog(), ";1\r\n;1\r\n");
  EXPECT_EQ(base.QueryText("select NumberA from tbBadPhones order by 1;"), "5550001\n5550003");
}

INSTANTIATE_TEST_SUITE_P(Faults, AccountAndRootRunsTest, ::testing::ValuesIn(kLayouts), CaseName());

// The package's layout, where a root run of an earlier version left
// today's directory root's, mode 755 (and tomorrow's, should the run pass
// midnight): the account's run loses no entry.
class DayDirectoryOfRootTest : public AccountFixture {
 protected:
  void SetUp() override { Prepare(kLayouts[0]); }
};

TEST_F(DayDirectoryOfRootTest, AccountsRunSendsItsLogToStandardError) {
  for (int day = 0; day <= 1; ++day) {
    fs::create_directories(dir + "/Logs/" + LocalDay(day));
    Give(dir + "/Logs/" + LocalDay(day), {0, 0}, k755);
  }
  const CommandResult service = RunAs(true, "027");
  EXPECT_EQ(service.exit_code, 1) << service.output << service.errors;
  EXPECT_EQ(copy->Log(), "");
  const std::string notice = "Не удалось записать журнал событий в файл \"" + dir + "/Logs/";
  ASSERT_EQ(service.errors.rfind(notice, 0), 0u) << service.errors;
  const std::string first_line = service.errors.substr(0, service.errors.find('\n'));
  EXPECT_NE(first_line.find("_utimport.log\" (Permission denied): "), std::string::npos) << first_line;
  for (const std::string& m : {std::string(" Импорт \"Блокированные номера\" стартовал\n"), " " + LineFailurePrefix(2),
                               " " + FinishedMessage("Блокированные номера", 3, 1) + "\n"})
    EXPECT_NE(service.errors.find(m), std::string::npos) << m << "\n" << service.errors;
  const std::string summary = ExpectedSummary(*copy, 3, 1);
  ASSERT_GE(service.errors.size(), summary.size());
  EXPECT_EQ(service.errors.substr(service.errors.size() - summary.size()), summary);
  EXPECT_EQ(copy->ImportLog(), ";1\r\n");
}

// The package's layout with the password out of import.ini: in a file of
// its own that root owns and the account's group may read, as the package
// gives import.ini. A file that only root may read is the account's
// connection failure, naming the file and the reason.
class PasswordFileOfTheAccountTest : public AccountFixture {
 protected:
  void SetUp() override { Prepare(kLayouts[0]); }
};

TEST_F(PasswordFileOfTheAccountTest, TheAccountReadsTheFileThatItsGroupMay) {
  const std::string password_file = dir + "/dbpass";
  std::ofstream(password_file) << SysdbaPassword() << "\n";
  std::string ini = IniText(base.ServerPath());  // DBUser, no DBPass
  ini += "DBPassFile=" + password_file + "\r\n";
  copy->WriteIni(ini);
  Give(dir + "/import.ini", {0, account.gid}, k640);
  struct Case {
    const char* name;
    Owner owner;
    perms mode;
    int exit_code;
  };
  const Case cases[] = {
      {"root's, the group reads", {0, account.gid}, k640, 1},
      {"root's alone", {0, 0}, k600, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Give(password_file, c.owner, c.mode);
    const CommandResult run = RunAs(true, "027");
    EXPECT_EQ(run.exit_code, c.exit_code) << run.output << run.errors;
    const std::string log = copy->LogUtf8();
    if (c.exit_code == 2) {
      EXPECT_NE(run.errors.find("ERROR:Ошибка подкдючения к БД \"файл пароля \"" + password_file +
                                "\" (DBPassFile) не читается: Permission denied\""),
                std::string::npos)
          << run.errors;
    } else {
      EXPECT_NE(log.find(FinishedMessage("Блокированные номера", 3, 1)), std::string::npos) << log;
    }
    EXPECT_EQ(log.find(SysdbaPassword()), std::string::npos);
    EXPECT_EQ(run.errors.find(SysdbaPassword()), std::string::npos);
  }
}

}  // namespace

}  // namespace utimport
