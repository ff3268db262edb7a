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
        ParseCase{"ImportNumber", {"4"}, Action::kRun, {"4"}, ""},
        ParseCase{"Nothing", {}, Action::kRun, {}, ""},
        // Extra arguments have no effect, a negative number is a number.
        ParseCase{"ExtraArguments", {"4", "extra", "-x"}, Action::kRun, {"4", "extra", "-x"}, ""},
        ParseCase{"NegativeNumber", {"-5"}, Action::kRun, {"-5"}, ""},
        ParseCase{"Help", {"--help"}, Action::kHelp, {}, ""},
        ParseCase{"ShortHelp", {"-h", "4"}, Action::kHelp, {"4"}, ""},
        ParseCase{"VersionAfterTheNumber", {"4", "--version"}, Action::kVersion, {"4"}, ""},
        ParseCase{"FirstInformingOptionAnswers", {"--version", "--help"}, Action::kVersion, {}, ""},
        ParseCase{"UnknownOption", {"--bogus"}, Action::kUsageError, {}, "unknown option --bogus"},
        ParseCase{"UnknownOptionAfterTheNumber", {"4", "--bogus"}, Action::kUsageError, {"4"}, "unknown option --bogus"},
        // An unknown option is refused even beside a known one.
        ParseCase{"UnknownOptionBesideHelp", {"--help", "--bogus", "--worse"}, Action::kUsageError, {}, "unknown option --bogus"},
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
        OptionsCase{"MetricsFile", {"--metrics-file", "/var/lib/m/u.prom", "4"}, "", false, std::nullopt,
                    "/var/lib/m/u.prom"},
        OptionsCase{"MetricsFileWithEquals", {"4", "--metrics-file=m.prom", "--check"}, "", true, std::nullopt,
                    "m.prom"},
        OptionsCase{"AllOfThem", {"--check", "--max-rejected", "3", "--metrics-file", "d", "4"}, "", true, 3, "d"},
        // The value is taken whatever it looks like: a path may begin with "--".
        OptionsCase{"MetricsFileLikeAnOption", {"--metrics-file", "--x", "4"}, "", false, std::nullopt, "--x"},
        // A value that is not a whole number above 0, or none at all, is
        // refused like an unknown option: nothing runs.
        OptionsCase{"MaxRejectedZero", {"4", "--max-rejected", "0"},
                    "--max-rejected needs a whole number above 0, not \"0\"", false, std::nullopt, std::nullopt},
        OptionsCase{"MaxRejectedNotANumber", {"4", "--max-rejected=ten"},
                    "--max-rejected needs a whole number above 0, not \"ten\"", false, std::nullopt, std::nullopt},
        OptionsCase{"MaxRejectedSigned", {"4", "--max-rejected=+5"},
                    "--max-rejected needs a whole number above 0, not \"+5\"", false, std::nullopt, std::nullopt},
        OptionsCase{"MaxRejectedTooLarge", {"4", "--max-rejected=99999999999"},
                    "--max-rejected needs a whole number above 0, not \"99999999999\"", false, std::nullopt,
                    std::nullopt},
        OptionsCase{"MaxRejectedWithoutValue", {"4", "--max-rejected"}, "--max-rejected needs a value", false,
                    std::nullopt, std::nullopt},
        OptionsCase{"MetricsFileEmpty", {"4", "--metrics-file="}, "--metrics-file needs a path", false,
                    std::nullopt, std::nullopt}),
    CaseName());

TEST(CommandLine, HasAnImportNumberWhenTheFirstArgumentIsNotEmpty) {
  EXPECT_TRUE(ParseCommandLine({"4"}).HasImportNumber());
  EXPECT_TRUE(ParseCommandLine({"--", "abc"}).HasImportNumber());  // the definition's check reports it
  EXPECT_FALSE(ParseCommandLine({}).HasImportNumber());
  EXPECT_FALSE(ParseCommandLine({"", "4"}).HasImportNumber());
  EXPECT_FALSE(ParseCommandLine({"--help"}).HasImportNumber());
}

}  // namespace

}  // namespace utimport
