#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>

#include "LogTestSupport.h"
#include "log/LogFileSystem.h"
#include "tests/support/CaseName.h"

namespace utimport {

namespace {

using utimport::operator<<;  // cases print as their names (tests/support/CaseName.h)

namespace fs = std::filesystem;

class DirectoryTest : public ::testing::Test {
 protected:
  DirectoryTest() {
    fs::create_directory(dir / "existing");
    std::ofstream(dir / "file") << "x";
  }
  TempDir dir;
};

TEST_F(DirectoryTest, IsExistingDirectoryOnlyForDirectories) {
  EXPECT_TRUE(IsExistingDirectory(dir / "existing"));
  EXPECT_TRUE(IsExistingDirectory(dir / "existing/"));
  EXPECT_FALSE(IsExistingDirectory(dir / "file"));
  EXPECT_FALSE(IsExistingDirectory(dir / "missing"));
  EXPECT_FALSE(IsExistingDirectory(""));
}

struct ChainCase {
  const char* name;
  const char* relative;  // nullptr: the path is `absolute` as it stands
  const char* absolute;
  bool result;
  const char* must_exist;  // a directory that is there afterwards, or nullptr
};

const ChainCase kChainCases[] = {
    {"EmptyPath", nullptr, "", false, nullptr},
    {"Root", nullptr, "/", true, nullptr},
    {"ExistingWithSeparator", "existing/", nullptr, true, "existing"},
    {"ExistingWithoutSeparator", "existing", nullptr, true, "existing"},
    {"WholeChainCreatedTopDown", "a/b/c/", nullptr, true, "a/b/c"},
    {"BelowAnExistingDirectory", "existing/new/", nullptr, true, "existing/new"},
    {"BelowAFileFails", "file/sub/", nullptr, false, nullptr},
    // No separator: no parent to stand on.
    {"RelativeSingleNameFails", nullptr, "relative-name-without-parent", false, nullptr},
};

class CreateDirectoryChainTest : public DirectoryTest, public ::testing::WithParamInterface<ChainCase> {};

TEST_P(CreateDirectoryChainTest, CreatesWhatIsMissing) {
  const ChainCase& c = GetParam();
  std::string path = c.relative ? dir / c.relative : c.absolute;
  EXPECT_EQ(CreateDirectoryChain(path), c.result);
  if (c.must_exist) {
    EXPECT_TRUE(IsExistingDirectory(dir / c.must_exist));
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, CreateDirectoryChainTest, ::testing::ValuesIn(kChainCases), CaseName());

}  // namespace

}  // namespace utimport
