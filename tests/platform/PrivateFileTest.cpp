#include "platform/PrivateFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/FileText.h"
#include "tests/support/TempDir.h"

namespace utimport {

namespace {

namespace fs = std::filesystem;

// Restores the process's umask when the test ends.
class UmaskFor {
 public:
  explicit UmaskFor(mode_t mask) : previous_(umask(mask)) {}
  ~UmaskFor() { umask(previous_); }

 private:
  mode_t previous_;
};

void Append(const std::string& path, const std::string& text) {
  const int fd = OpenPrivateFileForAppend(path);
  ASSERT_GE(fd, 0) << path << ": " << std::strerror(errno);
  ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  ASSERT_EQ(close(fd), 0);
}

mode_t Mode(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(stat(path.c_str(), &info), 0);
  return info.st_mode & 07777;
}

TEST(PrivateFile, CreatedForItsOwnerOnlyWhateverTheUmask) {
  TempDir dir;
  UmaskFor open(0);  // a umask that takes nothing away
  const std::string path = dir.path() + "/import.log";
  Append(path, "first\r\n");
  EXPECT_EQ(Mode(path), 0600u);
}

TEST(PrivateFile, AppendsToAnExistingFileAndKeepsItsRights) {
  TempDir dir;
  const std::string path = dir.path() + "/import.log";
  { std::ofstream(path, std::ios::binary) << "earlier run\r\n"; }
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read,
                  fs::perm_options::replace);
  Append(path, "this run\r\n");
  Append(path, "and more\r\n");
  EXPECT_EQ(FileText(path), "earlier run\r\nthis run\r\nand more\r\n");
  EXPECT_EQ(Mode(path), 0640u);
}

TEST(PrivateFile, FailsAsOpenDoesWhenTheDirectoryIsMissing) {
  TempDir dir;
  errno = 0;
  EXPECT_EQ(OpenPrivateFileForAppend(dir.path() + "/no such dir/import.log"), -1);
  EXPECT_EQ(errno, ENOENT);
}

TEST(PrivateFile, NotInheritedByChildProcesses) {
  TempDir dir;
  const int fd = OpenPrivateFileForAppend(dir.path() + "/import.log");
  ASSERT_GE(fd, 0);
  const int flags = fcntl(fd, F_GETFD);
  close(fd);
  EXPECT_NE(flags & FD_CLOEXEC, 0);
}

}  // namespace

}  // namespace utimport
