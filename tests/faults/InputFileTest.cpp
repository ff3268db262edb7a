// The input file changes under a running import. The program is caught in
// the pause after the first line, when it has read the file's first block
// only, and the file is then removed or cut short.
//
// Removed: the program reads the file it opened, to its end, as it was.
// Cut short: the lines past the cut can never be read; a run that ended
// there with its finish message would report the lost lines as never
// having existed, so the run must end as failed instead.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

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

constexpr int kPauseMs = 1000;
// Empty lines, skipped by the program, that push the later lines past the
// first block the program reads (64 KiB).
const std::string kFiller(70000, '\n');

class InputFileTest : public FaultTest {
 protected:
  InputFileTest() : FaultTest(BlockedNumbersImport(3)) {
    base.Exec(DefinitionSql(import, Input(), kPauseMs));
    std::ofstream(Input(), std::ios::binary) << import.lines[0] << "\r\n"
                                             << kFiller << import.lines[1] << "\r\n"
                                             << import.lines[2] << "\r\n";
    second_line_at = static_cast<std::int64_t>(import.lines[0].size() + 2 + kFiller.size());
    third_line_at = second_line_at + static_cast<std::int64_t>(import.lines[1].size() + 2);
    copy.WriteIni(IniText(base.path()));
  }

  // Runs the import and calls `change` on the file (with cut_at) while the
  // program sleeps after the first line, before it has read the second.
  RunResult RunChanging(void (*change)(const std::string& path, std::int64_t cut_at)) {
    RunOptions options;
    options.after_start = [&](pid_t pid) {
      std::int64_t position = -1;
      StopInPause(pid, [&] {
        position = ReadPosition(pid, Input());
        return position > 0;
      });
      const bool before_second_line = position < second_line_at;
      if (before_second_line) change(Input(), cut_at);
      kill(pid, SIGCONT);
      ASSERT_TRUE(before_second_line) << "read position " << position << ", second line at " << second_line_at;
    };
    return copy.Run({"4"}, options);
  }

  std::int64_t second_line_at = 0, third_line_at = 0, cut_at = 0;
};

TEST_F(InputFileTest, RemovedFileIsReadToItsEnd) {
  const RunResult r = RunChanging([](const std::string& path, std::int64_t) { fs::remove(path); });
  EXPECT_EQ(r.exit_code, 0) << copy.last_output();
  EXPECT_EQ(Messages(Utf8(r.log)), (Entries{ConnectedMessage(base.path()), StartedMessage(import.import_name),
                                            FinishedMessage(import.import_name, 3, 0), kDisconnected}));
  EXPECT_EQ(copy.ImportLog(), "");
  EXPECT_EQ(base.QueryText(import.footprint_query), import.footprint(3));
}

struct Cut {
  const char* name;
  // Where the file is cut: at the start of the third line, or inside the
  // second; the first line the run cannot import.
  bool inside_second_line;
  int stopped_at;
};

const Cut kCuts[] = {{"AtALineEnd", false, 3}, {"InsideALine", true, 2}};

class InputCutTest : public InputFileTest, public ::testing::WithParamInterface<Cut> {};

// The reader cannot see a cut file yet: it takes the new end for the end
// of the file, and the run reports the lines past the cut as never having
// existed.
TEST_P(InputCutTest, FileCutShortEndsTheRunWhereItWasCut) {
  const Cut& cut = GetParam();
  cut_at = cut.inside_second_line ? second_line_at + 4 : third_line_at;
  const RunResult r = RunChanging(
      [](const std::string& path, std::int64_t at) { fs::resize_file(path, static_cast<std::uintmax_t>(at)); });
  EXPECT_EQ(r.exit_code, 3) << copy.last_output();
  const Entries m = Messages(Utf8(r.log));
  ASSERT_EQ(m.size(), 4u) << ::testing::PrintToString(m);
  EXPECT_EQ(m[0], ConnectedMessage(base.path()));
  EXPECT_EQ(m[1], StartedMessage(import.import_name));
  EXPECT_EQ(m[2], kDisconnected);
  const std::string stopped = " (импорт прерван на строке № " + std::to_string(cut.stopped_at) + ")\"" +
                              Continuing("utimport --from-line " + std::to_string(cut.stopped_at) + " 4");
  EXPECT_TRUE(StartsWith(m[3], "ERROR:\"Ошибка чтения файла \"" + Input() + "\": ") && m[3].size() > stopped.size() &&
              m[3].substr(m[3].size() - stopped.size()) == stopped)
      << m[3];
  EXPECT_EQ(copy.ImportLog(), "");
  // The lines before the cut are imported, and no part of a cut line.
  EXPECT_EQ(base.QueryText(import.footprint_query), import.footprint(cut.stopped_at - 1));
}

INSTANTIATE_TEST_SUITE_P(Faults, InputCutTest, ::testing::ValuesIn(kCuts), CaseName());

// The input cannot be read at all: /proc/self/mem is a file that every
// process has, and whose first bytes no process can read.
TEST(InputReadErrorTest, RunEndsNamingTheFileAndTheLine) {
  FaultImport import = BlockedNumbersImport(1);
  TestDatabase base;
  base.Exec(DefinitionSql(import, "/proc/self/mem", 0));
  TempDir app("ut-faultapp");
  InstalledCopy copy(app.path());
  copy.WriteIni(IniText(base.path()));
  const RunResult r = copy.Run({"4"});
  EXPECT_EQ(r.exit_code, 3) << copy.last_output();
  EXPECT_EQ(Messages(Utf8(r.log)),
            (Entries{ConnectedMessage(base.path()), StartedMessage(import.import_name), kDisconnected,
                     "ERROR:\"Ошибка чтения файла \"/proc/self/mem\": " + std::string(std::strerror(EIO)) +
                         " (импорт прерван на строке № 1)\"" + Continuing("utimport --from-line 1 4")}));
  EXPECT_EQ(copy.ImportLog(), "");
  EXPECT_EQ(base.QueryText(import.footprint_query), "");
}

}  // namespace

}  // namespace utimport
