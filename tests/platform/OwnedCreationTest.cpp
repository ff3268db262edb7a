// What root creates in a directory of another account becomes that
// account's; what is there already, or what a link under the name leads
// to, changes no hands. Runs as root, and skips itself otherwise.
#include "platform/posix/OwnedCreation.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include "tests/support/CaseName.h"
#include "tests/support/TempDir.h"

namespace utimport {

namespace {

using utimport::operator<<;  // cases print as their names (tests/support/CaseName.h)

namespace fs = std::filesystem;

struct Owner {
  uid_t uid;
  gid_t gid;
  bool operator==(const Owner&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Owner& o) { return os << o.uid << ":" << o.gid; }

Owner OwnerOf(const std::string& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) return {static_cast<uid_t>(-1), static_cast<gid_t>(-1)};
  return {info.st_uid, info.st_gid};
}

// A directory of the unprivileged account `nobody`, in which root creates.
class OwnedCreationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "only root hands what it creates over";
    const passwd* nobody = getpwnam("nobody");
    if (nobody == nullptr) GTEST_SKIP() << "no account nobody";
    account = {nobody->pw_uid, nobody->pw_gid};
    ASSERT_EQ(chown(dir().c_str(), account.uid, account.gid), 0);
  }

  std::string dir() const { return tmp.path(); }

  TempDir tmp{"ut-owned"};
  Owner account{};
  const Owner root{0, 0};
};

struct FileCase {
  const char* name;
  void (*before)(const std::string& path);  // what is under the name beforehand
  bool given_to_the_account;                // else the file stays root's
};

const FileCase kFileCases[] = {
    {"NewFile", [](const std::string&) {}, true},
    {"ExistingFileKeepsItsOwner", [](const std::string& path) { std::ofstream(path) << "earlier\n"; }, false},
    // A link that the directory's owner planted: root opens what it leads
    // to, as before, but hands nothing over.
    {"LinkUnderTheNameGivesNothingAway",
     [](const std::string& path) {
       std::ofstream(path + ".target") << "root's\n";
       fs::create_symlink(path + ".target", path);
     },
     false},
};

class OwnedFileTest : public OwnedCreationTest, public ::testing::WithParamInterface<FileCase> {};

TEST_P(OwnedFileTest, OnlyAFileMadeHereTakesTheDirectorysOwner) {
  const std::string path = dir() + "/import.log";
  GetParam().before(path);
  const int fd = OpenOrCreateOwned(path, O_WRONLY | O_APPEND | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0) << std::strerror(errno);
  EXPECT_EQ(write(fd, "x\n", 2), 2);
  close(fd);
  const std::string file = fs::is_symlink(path) ? path + ".target" : path;
  EXPECT_EQ(OwnerOf(file), GetParam().given_to_the_account ? account : root);
  if (GetParam().given_to_the_account) {
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);  // the mode asked for, as before
  }
}

INSTANTIATE_TEST_SUITE_P(Files, OwnedFileTest, ::testing::ValuesIn(kFileCases), CaseName());

TEST_F(OwnedCreationTest, NewDirectoryTakesTheOwnerOfTheOneAbove) {
  ASSERT_EQ(MakeDirectoryOwned(dir() + "/Logs", 0777), 0) << std::strerror(errno);
  ASSERT_EQ(MakeDirectoryOwned(dir() + "/Logs/2026_12_17", 0777), 0) << std::strerror(errno);
  EXPECT_EQ(OwnerOf(dir() + "/Logs"), account);
  EXPECT_EQ(OwnerOf(dir() + "/Logs/2026_12_17"), account);
}

TEST_F(OwnedCreationTest, ExistingDirectoryFailsAsMkdirDoesAndKeepsItsOwner) {
  fs::create_directory(dir() + "/Logs");
  errno = 0;
  EXPECT_EQ(MakeDirectoryOwned(dir() + "/Logs", 0777), -1);
  EXPECT_EQ(errno, EEXIST);
  EXPECT_EQ(OwnerOf(dir() + "/Logs"), root);
}

TEST_F(OwnedCreationTest, MissingDirectoryFailsAsOpenDoes) {
  errno = 0;
  EXPECT_EQ(OpenOrCreateOwned(dir() + "/missing/import.log", O_WRONLY | O_CLOEXEC, 0600), -1);
  EXPECT_EQ(errno, ENOENT);
}

}  // namespace

}  // namespace utimport
