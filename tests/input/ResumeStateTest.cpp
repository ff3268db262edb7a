// The state file of a run that keeps its place: what is written is read
// back as it was, paths with any byte included, and a file that this
// program did not write, or that was cut short, is not taken for a state.
#include "input/ResumeState.h"

#include <gtest/gtest.h>

#include <string>

namespace utimport {

namespace {

ResumeState Sample() {
  ResumeState state;
  state.import_number = 4;
  state.database = "127.0.0.1/3051:/srv/db/base 1%.fdb";
  state.file = std::string("C:\\import\\\xc1\xeb\xee\xea\n%0A.txt");  // Windows-1251, a line end, an escape
  state.identity = {123456, 1767225600123456789, 0xfedcba9876543210ull};
  state.last_line = 2063;
  return state;
}

TEST(ResumeStateTest, ReadsBackWhatItWrote) {
  ResumeState plain = Sample();
  ResumeState done = Sample();
  done.at_end = true;
  ResumeState in_flight = Sample();
  in_flight.pending = PendingGroup{2064, 2163, PendingGroup::Phase::kPrepared, 987654321098ll, {2070, 2101}, 4096};
  ResumeState all_rejected = Sample();
  all_rejected.pending = PendingGroup{2064, 2065, PendingGroup::Phase::kPreparing, std::nullopt, {2064, 2065}, 0};
  for (const ResumeState& state : {plain, done, in_flight, all_rejected}) {
    std::string why;
    const std::optional<ResumeState> read = ParseResumeState(FormatResumeState(state), why);
    ASSERT_TRUE(read) << why << "\n" << FormatResumeState(state);
    EXPECT_EQ(*read, state) << FormatResumeState(state);
  }
}

TEST(ResumeStateTest, RefusesWhatItDidNotWrite) {
  const std::string good = FormatResumeState(Sample());
  struct Case {
    const char* name;
    std::string text;
    const char* why;
  };
  const Case cases[] = {
      {"empty", "", "not a state file of this program"},
      {"another layout", "utimport resume state 2\n" + good.substr(good.find('\n') + 1),
       "not a state file of this program"},
      {"cut inside a line", good.substr(0, good.size() - 3), "the file ends inside a line"},
      {"a field missing", good.substr(0, good.find("line ")), "a field is missing or wrong"},
      {"a field twice", good + "line 5\n", "a line that is not \"name value\", or a name given twice"},
      {"a number that is none", std::string(good).replace(good.find("line 2063"), 9, "line 20x3"),
       "a field is missing or wrong"},
      {"a broken escape", std::string(good).replace(good.find("%25"), 3, "%Z5"), "a field is missing or wrong"},
      {"a group the wrong way round", good + "group 9 3\nphase prepared\nrejected \nrejected-from 0\n",
       "the group under way is described wrongly"},
      {"a group in an unknown phase", good + "group 3 9\nphase committed\nrejected \nrejected-from 0\n",
       "the group under way is described wrongly"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string why;
    EXPECT_FALSE(ParseResumeState(c.text, why));
    EXPECT_EQ(why, c.why);
  }
}

TEST(ResumeStateTest, PlansAResumeByTheStateOfTheSameInput) {
  const ResumeState current = Sample();
  const auto plan = [&](StateReading reading) { return PlanResume(reading, current); };
  StateReading same{StateReading::Kind::kRead, Sample(), ""};
  EXPECT_EQ(plan(same).kind, ResumePlan::Kind::kContinue);
  EXPECT_EQ(plan(same).from_line, 2064);
  StateReading done = same;
  done.state.at_end = true;
  EXPECT_EQ(plan(done).kind, ResumePlan::Kind::kNothingToDo);
  EXPECT_EQ(plan(StateReading{}).kind, ResumePlan::Kind::kNoState);
  EXPECT_EQ(plan(StateReading{StateReading::Kind::kUnreadable, {}, "why"}).kind, ResumePlan::Kind::kUnreadable);
  // Anything that tells another input apart: the import, the database, the
  // file's name, its size, its last write, its first bytes.
  const auto other = [&](auto change) {
    StateReading reading = same;
    change(reading.state);
    return plan(reading);
  };
  for (const ResumePlan& p :
       {other([](ResumeState& s) { s.import_number = 5; }), other([](ResumeState& s) { s.database += "x"; }),
        other([](ResumeState& s) { s.file += "x"; }), other([](ResumeState& s) { ++s.identity.size; }),
        other([](ResumeState& s) { ++s.identity.modified; }), other([](ResumeState& s) { ++s.identity.head_hash; })}) {
    EXPECT_EQ(p.kind, ResumePlan::Kind::kOtherFile);
    EXPECT_EQ(p.from_line, 1);
  }
}

}  // namespace

}  // namespace utimport
