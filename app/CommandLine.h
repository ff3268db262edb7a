// CommandLine: the program's arguments, read once before anything else
// happens. Options begin with "--" (or are -h) and may stand anywhere; the
// first argument that is not an option is the import number, and further
// ones have no effect. "--" ends the options: what follows is taken as it
// stands, so that an argument beginning with "--" can still be given. An
// option that takes a value has it in the next argument or after "="
// (--max-rejected 10, --max-rejected=10). Options that cannot go together
// (--check with --commit-every, --from-line with --resume) are refused as an
// unknown option is.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace utimport {

struct CommandLine {
  enum class Action {
    kRun,         // run the import named by the first of args
    kHelp,        // --help or -h: print the usage and end
    kVersion,     // --version: print the version and end
    kUsageError,  // an unknown option or a bad value: nothing is read or touched
  };
  Action action = Action::kRun;
  // The arguments that are not options, in their order; the import number
  // is the first of them (missing or empty: the run logs that it has none).
  std::vector<std::string> args;
  // For kUsageError: what was not understood, as the refusal says it
  // ("unknown option --bogus", "--max-rejected needs a whole number above
  // 0, not abc").
  std::string refusal;

  // --check: every line is applied as a run would apply it, and everything
  // is rolled back at the end; rejected lines go to import.check.log.
  bool check = false;
  // --max-rejected N: the run stops, as a run that cannot go on, after its
  // Nth rejected line. Without it there is no limit.
  std::optional<std::int32_t> max_rejected;
  // --metrics-file PATH: where the run's figures go at its end, in the
  // Prometheus text format (a directory: utimport_N.prom in it).
  std::optional<std::string> metrics_file;
  // --commit-every N: the lines are committed in groups of N taken lines,
  // each line under a savepoint of its own. Without it, 1: a transaction a
  // line.
  std::optional<std::int32_t> commit_every;
  // --from-line L: the taken lines before line L are read and skipped.
  std::optional<std::int32_t> from_line;
  // --resume: the run continues after the last line that the import's
  // state file records as committed, when it names the same input file (a
  // check: checks the lines that such a run would import).
  bool resume = false;

  // Whether the run has an import number to look for; without one it
  // reports that the import is not defined.
  bool HasImportNumber() const { return !args.empty() && !args.front().empty(); }
  // Whether the run keeps its place in the import's state file: a run with
  // --commit-every, --from-line or --resume that is not a check.
  bool KeepsPlace() const { return !check && (commit_every || from_line || resume); }
  // The command that continues this run at line: its options but --resume
  // and --from-line, then --from-line line and the import number, after the
  // program's name; an argument that the shell would split or expand
  // stands quoted.
  std::string ContinuingCommand(const std::string& program_name, std::int32_t line) const;
};

CommandLine ParseCommandLine(const std::vector<std::string>& argv);

}  // namespace utimport
