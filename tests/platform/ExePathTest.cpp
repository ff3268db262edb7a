#include "platform/ExePath.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace utimport {

namespace {

TEST(ExePathTest, PathIsAbsoluteAndNamesThisExecutable) {
  std::string path = ExecutablePath();
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path.front(), kPathSeparator);

  // Same file as the kernel's link to the running image.
  struct stat mine {
  }, running{};
  ASSERT_EQ(stat(path.c_str(), &mine), 0);
  ASSERT_EQ(stat("/proc/self/exe", &running), 0);
  EXPECT_EQ(mine.st_dev, running.st_dev);
  EXPECT_EQ(mine.st_ino, running.st_ino);
}

TEST(ExePathTest, DirectoryAndNameSplitThePath) {
  EXPECT_EQ(ExecutableName(), "test_platform");
  std::string dir = ExecutableDir();
  ASSERT_FALSE(dir.empty());
  EXPECT_EQ(dir.back(), kPathSeparator);
  EXPECT_EQ(dir + ExecutableName(), ExecutablePath());
}

}  // namespace

}  // namespace utimport
