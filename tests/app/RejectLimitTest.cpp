// --max-rejected N: a file that loses line after line (the wrong divider,
// the wrong import) stops after its Nth rejected line, as a run that cannot
// go on: an ERROR: entry that names the limit and the line, the finish and
// disconnection entries, exit code 3. Below the limit, and without the
// option, the run is what it always was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/BlockedNumbersSetup.h"
#include "tests/support/ProcessRun.h"
#include "tests/support/RunSummary.h"
#include "tests/support/TextHelpers.h"
#include "text/Cp1251.h"

namespace utimport {

namespace {

const char* const kImportName = "Блокированные номера";

// Six lines, of which the second, third and fifth lack their number.
class RejectLimitTest : public ::testing::Test {
 protected:
  RejectLimitTest() : setup("5550001;1\r\n;1\r\n;0\r\n5550002;1\r\n;1\r\n5550003;1\r\n", kImportName) {}

  Entries Run(const std::vector<std::string>& args) {
    copy.ClearLogs();
    RunOptions options;
    options.env = {"LC_ALL=C.UTF-8"};
    RunResult r = copy.Run(args, options);
    exit_code = r.exit_code;
    errors = r.errors;
    return Messages(Utf8(r.log));
  }

  static std::string Finished(int lines, int errors) {
    return std::string("Импорт \"") + kImportName + "\" завершен. Импортировано: " + std::to_string(lines) +
           ". Ошибок: " + std::to_string(errors) + ". ";
  }

  BlockedNumbersSetup setup;
  InstalledCopy& copy = setup.copy;
  int exit_code = -1;
  std::string errors;
};

TEST_F(RejectLimitTest, RunStopsAfterTheRejectedLineThatReachesTheLimit) {
  const Entries m = Run({"--max-rejected", "2", "4"});
  const std::string limit_entry =
      "ERROR:Достигнут предел отклоненных строк (--max-rejected 2): импорт прерван после строки № 3" +
      Continuing("utimport --max-rejected 2 --from-line 4 4");
  EXPECT_EQ(exit_code, 3) << copy.last_output();
  ASSERT_EQ(m.size(), 7u) << ::testing::PrintToString(m);
  EXPECT_TRUE(m[2].starts_with("Ошибка при импорте строки № 2  ")) << m[2];
  EXPECT_TRUE(m[3].starts_with("Ошибка при импорте строки № 3  ")) << m[3];
  EXPECT_EQ(m[4], limit_entry);
  EXPECT_EQ(m[5], Finished(3, 2));
  EXPECT_EQ(m[6], "Отключение от БД  успешно");
  // Standard error, where cron and the journal look: the ERROR: entry alone.
  EXPECT_EQ(errors, limit_entry + "\n");
  EXPECT_EQ(copy.ImportLogUtf8(), ";1\r\n;0\r\n");
  // The line before the limit is in; nothing after it was read.
  EXPECT_EQ(setup.Blocked(), "5550001");
}

TEST_F(RejectLimitTest, BelowTheLimitOrWithoutItTheRunGoesToTheEnd) {
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{{"--max-rejected=4", "4"}, {"4"}}) {
    SCOPED_TRACE(::testing::PrintToString(args));
    setup.base.Exec("DELETE FROM tbBadPhones;");
    const Entries m = Run(args);
    EXPECT_EQ(exit_code, 1) << copy.last_output();
    ASSERT_EQ(m.size(), 7u) << ::testing::PrintToString(m);
    EXPECT_EQ(m[5], Finished(6, 3));
    EXPECT_EQ(copy.ImportLogUtf8(), ";1\r\n;0\r\n;1\r\n");
    EXPECT_EQ(setup.Blocked(), "5550001\n5550002\n5550003");
  }
}

}  // namespace

}  // namespace utimport
