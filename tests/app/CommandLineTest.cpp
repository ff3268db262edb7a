// How the command line is read: options anywhere, the first other argument
// the import number, "--" ending the options, and any unknown option refused
// before anything is read or touched.
#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/CaseName.h"

namespace utimport {

namespace {

using utimport::operator<<;  // cases print as their names (tests/support/CaseName.h)

using Action = CommandLine::Action;

struct ParseCase {
  const char* name;
  std::vector<std::string> argv;
  Action action;
  std::vector<std::string> args;
  std::string refusal;
};

class CommandLineTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(CommandLineTest, ReadsTheArgumentsOnce) {
  const ParseCase& c = GetParam();
  const CommandLine line = ParseCommandLine(c.argv);
  EXPECT_EQ(line.action, c.action);
  EXPECT_EQ(line.args, c.args);
  EXPECT_EQ(line.refusal, c.refusal);
}

INSTANTIATE_TEST_SUITE_P(
    App, CommandLineTest,
    ::testing::Values(
        ParseCase{"ImportNumber", {"4"}, Action::kRun, {"4"}, ""}, ParseCase{"Nothing", {}, Action::kRun, {}, ""},
        // Extra arguments have no effect, a negative number is a number.
        ParseCase{"ExtraArguments", {"4", "extra", "-x"}, Action::kRun, {"4", "extra", "-x"}, ""},
        ParseCase{"NegativeNumber", {"-5"}, Action::kRun, {"-5"}, ""},
        ParseCase{"Help", {"--help"}, Action::kHelp, {}, ""},
        ParseCase{"ShortHelp", {"-h", "4"}, Action::kHelp, {"4"}, ""},
        ParseCase{"VersionAfterTheNumber", {"4", "--version"}, Action::kVersion, {"4"}, ""},
        ParseCase{"FirstInformingOptionAnswers", {"--version", "--help"}, Action::kVersion, {}, ""},
        ParseCase{"UnknownOption", {"--bogus"}, Action::kUsageError, {}, "unknown option --bogus"},
        ParseCase{
            "UnknownOptionAfterTheNumber", {"4", "--bogus"}, Action::kUsageError, {"4"}, "unknown option --bogus"},
        // An unknown option is refused even beside a known one.
        ParseCase{"UnknownOptionBesideHelp",
                  {"--help", "--bogus", "--worse"},
                  Action::kUsageError,
                  {},
                  "unknown option --bogus"},
        ParseCase{"EndOfOptions", {"--", "--4", "--help"}, Action::kRun, {"--4", "--help"}, ""},
        ParseCase{"EmptyArgument", {"", "4"}, Action::kRun, {"", "4"}, ""}),
    CaseName());

// The options of a run: a value in the next argument or after "=".
struct OptionsCase {
  const char* name;
  std::vector<std::string> argv;
  std::string refusal;  // empty: the line runs
  bool check;
  std::optional<std::int32_t> max_rejected;
  std::optional<std::string> metrics_file;
};

class RunOptionsTest : public ::testing::TestWithParam<OptionsCase> {};

TEST_P(RunOptionsTest, AreReadWithTheirValuesOrRefused) {
  const OptionsCase& c = GetParam();
  const CommandLine line = ParseCommandLine(c.argv);
  EXPECT_EQ(line.action, c.refusal.empty() ? Action::kRun : Action::kUsageError);
  EXPECT_EQ(line.refusal, c.refusal);
  EXPECT_EQ(line.check, c.check);
  EXPECT_EQ(line.max_rejected, c.max_rejected);
  EXPECT_EQ(line.metrics_file, c.metrics_file);
  EXPECT_EQ(line.args.front(), "4");  // the number, wherever it stands
}

INSTANTIATE_TEST_SUITE_P(
    App, RunOptionsTest,
    ::testing::Values(
        OptionsCase{"None", {"4"}, "", false, std::nullopt, std::nullopt},
        OptionsCase{"Check", {"--check", "4"}, "", true, std::nullopt, std::nullopt},
        OptionsCase{"MaxRejected", {"4", "--max-rejected", "10"}, "", false, 10, std::nullopt},
        OptionsCase{"MaxRejectedWithEquals", {"--max-rejected=1", "4"}, "", false, 1, std::nullopt},
        OptionsCase{
            "MetricsFile", {"--metrics-file", "/var/lib/m/u.prom", "4"}, "", false, std::nullopt, "/var/lib/m/u.prom"},
        OptionsCase{
            "MetricsFileWithEquals", {"4", "--metrics-file=m.prom", "--check"}, "", true, std::nullopt, "m.prom"},
        OptionsCase{"AllOfThem", {"--check", "--max-rejected", "3", "--metrics-file", "d", "4"}, "", true, 3, "d"},
        // The value is taken whatever it looks like: a path may begin with "--".
        OptionsCase{"MetricsFileLikeAnOption", {"--metrics-file", "--x", "4"}, "", false, std::nullopt, "--x"},
        // A value that is not a whole number above 0, or none at all, is
        // refused like an unknown option: nothing runs.
        OptionsCase{"MaxRejectedZero",
                    {"4", "--max-rejected", "0"},
                    "--max-rejected needs a whole number above 0, not \"0\"",
                    false,
                    std::nullopt,
                    std::nullopt},
        OptionsCase{"MaxRejectedNotANumber",
                    {"4", "--max-rejected=ten"},
                    "--max-rejected needs a whole number above 0, not \"ten\"",
                    false,
                    std::nullopt,
                    std::nullopt},
        OptionsCase{"MaxRejectedSigned",
                    {"4", "--max-rejected=+5"},
                    "--max-rejected needs a whole number above 0, not \"+5\"",
                    false,
                    std::nullopt,
                    std::nullopt},
        OptionsCase{"MaxRejectedTooLarge",
                    {"4", "--max-rejected=99999999999"},
                    "--max-rejected needs a whole number above 0, not \"99999999999\"",
                    false,
                    std::nullopt,
                    std::nullopt},
        OptionsCase{"MaxRejectedWithoutValue",
                    {"4", "--max-rejected"},
                    "--max-rejected needs a value",
                    false,
                    std::nullopt,
                    std::nullopt},
        OptionsCase{"MetricsFileEmpty",
                    {"4", "--metrics-file="},
                    "--metrics-file needs a path",
                    false,
                    std::nullopt,
                    std::nullopt}),
    CaseName());

// The options of a run that keeps its place, and those that cannot go
// together, refused like an unknown option.
struct PlaceCase {
  const char* name;
  std::vector<std::string> argv;
  std::string refusal;  // empty: the line runs
  std::optional<std::int32_t> commit_every;
  std::optional<std::int32_t> from_line;
  bool resume;
  bool keeps_place;
};

class PlaceOptionsTest : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(PlaceOptionsTest, AreReadWithTheirValuesOrRefused) {
  const PlaceCase& c = GetParam();
  const CommandLine line = ParseCommandLine(c.argv);
  EXPECT_EQ(line.action, c.refusal.empty() ? Action::kRun : Action::kUsageError);
  EXPECT_EQ(line.refusal, c.refusal);
  if (!c.refusal.empty()) return;
  EXPECT_EQ(line.commit_every, c.commit_every);
  EXPECT_EQ(line.from_line, c.from_line);
  EXPECT_EQ(line.resume, c.resume);
  EXPECT_EQ(line.KeepsPlace(), c.keeps_place);
}

INSTANTIATE_TEST_SUITE_P(
    App, PlaceOptionsTest,
    ::testing::Values(
        PlaceCase{"Plain", {"4"}, "", std::nullopt, std::nullopt, false, false},
        PlaceCase{"CommitEvery", {"--commit-every", "100", "4"}, "", 100, std::nullopt, false, true},
        PlaceCase{"CommitEveryOne", {"--commit-every=1", "4"}, "", 1, std::nullopt, false, true},
        PlaceCase{"FromLine", {"4", "--from-line", "2064"}, "", std::nullopt, 2064, false, true},
        PlaceCase{"Resume", {"--resume", "4"}, "", std::nullopt, std::nullopt, true, true},
        PlaceCase{"ResumeInGroups", {"--resume", "--commit-every", "50", "4"}, "", 50, std::nullopt, true, true},
        // A check keeps no place: it changes nothing that a resume could
        // go on from.
        PlaceCase{"CheckFromALine", {"--check", "--from-line", "3", "4"}, "", std::nullopt, 3, false, false},
        PlaceCase{"CommitEveryZero",
                  {"--commit-every", "0", "4"},
                  "--commit-every needs a whole number above 0, not \"0\"",
                  std::nullopt,
                  std::nullopt,
                  false,
                  false},
        PlaceCase{"CommitEveryNegative",
                  {"--commit-every=-5", "4"},
                  "--commit-every needs a whole number above 0, not \"-5\"",
                  std::nullopt,
                  std::nullopt,
                  false,
                  false},
        PlaceCase{"FromLineNotANumber",
                  {"--from-line", "x1", "4"},
                  "--from-line needs a whole number above 0, not \"x1\"",
                  std::nullopt,
                  std::nullopt,
                  false,
                  false},
        PlaceCase{"FromLineWithoutValue",
                  {"4", "--from-line"},
                  "--from-line needs a value",
                  std::nullopt,
                  std::nullopt,
                  false,
                  false},
        PlaceCase{"CheckInGroups",
                  {"--check", "--commit-every", "7", "4"},
                  "--check and --commit-every cannot go together: a check is one transaction, rolled back at its end",
                  std::nullopt,
                  std::nullopt,
                  false,
                  false},
        // A check of what --resume would import, keeping nothing.
        PlaceCase{"CheckResumed", {"--resume", "--check", "4"}, "", std::nullopt, std::nullopt, true, false},
        PlaceCase{"FromLineResumed",
                  {"--from-line", "5", "--resume", "4"},
                  "--from-line and --resume cannot go together: the one names the line, the other takes it from "
                  "the state file",
                  std::nullopt,
                  std::nullopt,
                  false,
                  false}),
    CaseName());

// The command that continues a run: its options, less --resume and the
// old --from-line, then the line and the number, quoted where a shell would
// split or expand them.
TEST(CommandLine, ContinuingCommandRepeatsTheRunFromTheLine) {
  struct Case {
    std::vector<std::string> argv;
    const char* expected;
  };
  const Case cases[] = {
      {{"4"}, "utimport --from-line 2064 4"},
      {{"--resume", "--commit-every", "100", "4"}, "utimport --commit-every 100 --from-line 2064 4"},
      {{"--from-line", "10", "--max-rejected=5", "4", "extra"}, "utimport --max-rejected 5 --from-line 2064 4"},
      {{"--check", "4"}, "utimport --check --from-line 2064 4"},
      {{"--metrics-file", "/var/lib/node exporter/it's.prom", "4"},
       "utimport --metrics-file '/var/lib/node exporter/it'\\''s.prom' --from-line 2064 4"},
      {{"--", "--4"}, "utimport --from-line 2064 -- --4"},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseCommandLine(c.argv).ContinuingCommand("utimport", 2064), c.expected);
}

TEST(CommandLine, HasAnImportNumberWhenTheFirstArgumentIsNotEmpty) {
  EXPECT_TRUE(ParseCommandLine({"4"}).HasImportNumber());
  EXPECT_TRUE(ParseCommandLine({"--", "abc"}).HasImportNumber());  // the definition's check reports it
  EXPECT_FALSE(ParseCommandLine({}).HasImportNumber());
  EXPECT_FALSE(ParseCommandLine({"", "4"}).HasImportNumber());
  EXPECT_FALSE(ParseCommandLine({"--help"}).HasImportNumber());
}

}  // namespace

}  // namespace utimport
