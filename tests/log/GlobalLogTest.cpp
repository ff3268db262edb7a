#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <vector>

#include "LogTestSupport.h"
#include "log/GlobalLog.h"
#include "log/HourlyFileLog.h"
#include "platform/Error.h"
#include "tests/support/CaseName.h"

namespace utimport {

namespace {

using utimport::operator<<;  // cases print as their names (tests/support/CaseName.h)

// A log that answers as told and remembers what it was given.
class ScriptedLog : public EventLog {
 public:
  enum class Answer { kTrue, kFalse, kRaiseError, kRaiseOther };
  ScriptedLog(Answer answer, std::vector<std::string>& received) : answer_(answer), received_(received) {}

  bool Write(const std::string& message) override {
    received_.push_back(message);
    switch (answer_) {
      case Answer::kTrue:
        return true;
      case Answer::kFalse:
        return false;
      case Answer::kRaiseError:
        throw Error("disk on fire");
      case Answer::kRaiseOther:
        throw 42;
    }
    return true;
  }

 private:
  Answer answer_;
  std::vector<std::string>& received_;
};

// Nothing is logged before main() installs the event log: WriteLog then
// writes nothing and says so. A scope installs a log for its life and
// brings back the one before.
TEST(GlobalLogTest, ScopeInstallsALogAndBringsBackTheOneBefore) {
  EXPECT_FALSE(WriteLog("nowhere"));
  std::vector<std::string> outer_received;
  std::vector<std::string> inner_received;
  {
    const GlobalLogScope outer(std::make_unique<ScriptedLog>(ScriptedLog::Answer::kTrue, outer_received));
    EXPECT_TRUE(WriteLog("outer 1"));
    {
      const GlobalLogScope inner(std::make_unique<ScriptedLog>(ScriptedLog::Answer::kTrue, inner_received));
      EXPECT_TRUE(WriteLog("inner"));
      const GlobalLogScope none(nullptr);
      EXPECT_FALSE(WriteLog("nowhere"));
    }
    EXPECT_TRUE(WriteLog("outer 2"));
  }
  EXPECT_FALSE(WriteLog("nowhere"));
  EXPECT_EQ(outer_received, (std::vector<std::string>{"outer 1", "outer 2"}));
  EXPECT_EQ(inner_received, std::vector<std::string>{"inner"});
}

struct AnswerCase {
  const char* name;
  ScriptedLog::Answer answer;
  bool result;
};

// WriteLog reports whether Write came back, not what Write said.
const AnswerCase kAnswerCases[] = {
    {"WrittenIsTrue", ScriptedLog::Answer::kTrue, true},
    {"DroppedIsStillTrue", ScriptedLog::Answer::kFalse, true},
    {"RaisedErrorIsSwallowed", ScriptedLog::Answer::kRaiseError, false},
    {"RaisedAnythingIsSwallowed", ScriptedLog::Answer::kRaiseOther, false},
};

class WriteLogAnswerTest : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(WriteLogAnswerTest, PassesTheMessageAndNeverRaises) {
  std::vector<std::string> received;
  const GlobalLogScope log(std::make_unique<ScriptedLog>(GetParam().answer, received));
  bool result = false;
  EXPECT_NO_THROW(result = WriteLog("message"));
  EXPECT_EQ(result, GetParam().result);
  EXPECT_EQ(received, std::vector<std::string>{"message"});
}

INSTANTIATE_TEST_SUITE_P(Answers, WriteLogAnswerTest, ::testing::ValuesIn(kAnswerCases), CaseName());

// The program's log: the hour file under Logs in the program's directory,
// named after the program, stamped by the environment's clock.
TEST(GlobalLogTest, ProgramLogWritesToTheHourFileUnderLogs) {
  TempDir dir;
  ManualClock clock;
  const Environment env{clock.Function(), nullptr, dir / "", "prog"};
  auto log = MakeProgramLog(env);
  auto* hourly = dynamic_cast<HourlyFileLog*>(log.get());
  ASSERT_NE(hourly, nullptr);
  hourly->SetTimeSeparator(':');
  const GlobalLogScope installed(std::move(log));

  EXPECT_TRUE(WriteLog("hello"));
  EXPECT_EQ(FileText(dir / "Logs/2006_05_31/14_prog.log"), "14:05:09 hello\r\n");
  EXPECT_EQ(GlobalLogFiles(), std::vector<std::string>{dir / "Logs/2006_05_31/14_prog.log"});
}

}  // namespace

}  // namespace utimport
