// Every file name that the program uses beside its executable, written out:
// the package makes some of them beforehand and the manual names them all,
// so a changed letter here would lock the service out of its own files.
#include "platform/FileNames.h"

#include <gtest/gtest.h>

#include <string>

#include "text/DateTime.h"

namespace utimport {

namespace {

TEST(FileNames, EveryFileBesideTheExecutable) {
  struct Case {
    std::string name;
    const char* expected;
  };
  const Case cases[] = {
      {kSettingsFileName, "import.ini"},
      {kRejectedLinesFileName, "import.log"},
      {kCheckRejectedLinesFileName, "import.check.log"},
      {ImportLockFileName(4), "import-4.lock"},
      {ImportLockFileName(-12), "import--12.lock"},
      {kStateDirectoryName, "State"},
      {ImportStateFileName(4), "import-4.state"},
#ifdef _WIN32
      {ImportStateFilePath("C:\\ut\\", 4), "C:\\ut\\State\\import-4.state"},
#else
      {ImportStateFilePath("/opt/utimport/", 4), "/opt/utimport/State/import-4.state"},
#endif
  };
  for (const Case& c : cases) EXPECT_EQ(c.name, c.expected);
}

// The pattern as the formatter reads it: the directory and the program's
// name copied as they stand, whatever letters they hold.
TEST(FileNames, EventLogFileOfAnHour) {
  const LocalDateTime t{2026, 12, 16, 9, 5, 7, 0};
  const std::string file = FormatDateTime(EventLogFilePattern("/opt/MM SS:DD/", "utimport"), t, ':');
#ifdef _WIN32
  EXPECT_EQ(file, "/opt/MM SS:DD/Logs\\2026_12_16\\09_utimport.log");
#else
  EXPECT_EQ(file, "/opt/MM SS:DD/Logs/2026_12_16/09_utimport.log");
#endif
}

}  // namespace

}  // namespace utimport
