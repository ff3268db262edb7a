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
#include "platform/ExePath.h"
#include "tests/support/CaseName.h"

namespace utimport {

namespace {

using utimport::operator<<;  // cases print as their names (tests/support/CaseName.h)

// A log that answers as told and remembers what it was given.
class ScriptedLog : public EventLog {
 public:
  enum class Answer { kTrue, kFalse, kRaiseError, kRaiseOther };
  ScriptedLog(Answer answer, std::vector<std::string>& received)
      : answer_(answer), received_(received) {}

  bool Write(const std::string& message) override {
    received_.push_back(message);
    switch (answer_) {
      case Answer::kTrue: return true;
      case Answer::kFalse: return false;
      case Answer::kRaiseError: throw Error("disk on fire");
      case Answer::kRaiseOther: throw 42;
    }
    return true;
  }

 private:
  Answer answer_;
  std::vector<std::string>& received_;
};

// Puts the process's own GlobalLog back, so that tests run in one process
// do not see each other's logs.
class GlobalLogTest : public ::testing::Test {
 protected:
  void TearDown() override {
    FreeGlobalLog();
    CreateGlobalLog();
  }
};

TEST_F(GlobalLogTest, ExistsFromModuleStart) {
  EXPECT_NE(dynamic_cast<HourlyFileLog*>(GetGlobalLog()), nullptr);
}

TEST_F(GlobalLogTest, WithoutGlobalLogWriteLogIsFalse) {
  ReplaceGlobalLog(nullptr);
  EXPECT_FALSE(WriteLog("nowhere"));

  CreateGlobalLog();
  FreeGlobalLog();
  EXPECT_EQ(GetGlobalLog(), nullptr);
  EXPECT_FALSE(WriteLog("nowhere"));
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

class WriteLogAnswerTest : public GlobalLogTest,
                           public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(WriteLogAnswerTest, PassesTheMessageAndNeverRaises) {
  std::vector<std::string> received;
  ReplaceGlobalLog(std::make_unique<ScriptedLog>(GetParam().answer, received));
  bool result = false;
  EXPECT_NO_THROW(result = WriteLog("message"));
  EXPECT_EQ(result, GetParam().result);
  EXPECT_EQ(received, std::vector<std::string>{"message"});
}

INSTANTIATE_TEST_SUITE_P(Answers, WriteLogAnswerTest, ::testing::ValuesIn(kAnswerCases), CaseName());

// The real GlobalLog writes beside this test executable; a date long past
// keeps its day directory apart from any real log there.
TEST_F(GlobalLogTest, WritesToTheHourFileUnderLogsBesideTheExecutable) {
  namespace fs = std::filesystem;
  const std::string logs = ExecutableDir() + "Logs";
  const std::string day = logs + "/2006_05_31";
  const std::string file = day + "/14_" + ExecutableName() + ".log";
  fs::remove(file);

  FreeGlobalLog();
  CreateGlobalLog();
  auto* log = dynamic_cast<HourlyFileLog*>(GetGlobalLog());
  ASSERT_NE(log, nullptr);
  ManualClock clock;
  log->SetClock(clock.Function());
  log->SetTimeSeparator(':');

  EXPECT_TRUE(WriteLog("hello"));
  std::string content = FileText(file);

  std::error_code ignored;
  fs::remove(file, ignored);
  fs::remove(day, ignored);   // only if empty
  fs::remove(logs, ignored);  // only if empty
  EXPECT_EQ(content, "14:05:09 hello\r\n");
}

}  // namespace

}  // namespace utimport
