// How the command line is read: options anywhere, the first other argument
// the import number, "--" ending the options, and any unknown option refused
// before anything is read or touched.
#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/support/CaseName.h"

namespace utimport {

namespace {

using Action = CommandLine::Action;

struct ParseCase {
  const char* name;
  std::vector<std::string> argv;
  Action action;
  std::vector<std::string> args;
  std::string unknown;
};

std::ostream& operator<<(std::ostream& os, const ParseCase& c) { return os << c.name; }

class CommandLineTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(CommandLineTest, ReadsTheArgumentsOnce) {
  const ParseCase& c = GetParam();
  const CommandLine line = ParseCommandLine(c.argv);
  EXPECT_EQ(line.action, c.action);
  EXPECT_EQ(line.args, c.args);
  EXPECT_EQ(line.unknown, c.unknown);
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
        ParseCase{"UnknownOption", {"--bogus"}, Action::kUsageError, {}, "--bogus"},
        ParseCase{"UnknownOptionAfterTheNumber", {"4", "--bogus"}, Action::kUsageError, {"4"}, "--bogus"},
        // An unknown option is refused even beside a known one.
        ParseCase{"UnknownOptionBesideHelp", {"--help", "--bogus", "--worse"}, Action::kUsageError, {}, "--bogus"},
        ParseCase{"EndOfOptions", {"--", "--4", "--help"}, Action::kRun, {"--4", "--help"}, ""},
        ParseCase{"EmptyArgument", {"", "4"}, Action::kRun, {"", "4"}, ""}),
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
