// CommandLine: the program's arguments, read once before anything else
// happens. Options begin with "--" (or are -h) and may stand anywhere; the
// first argument that is not an option is the import number, and further
// ones have no effect. "--" ends the options: what follows is taken as it
// stands, so that an argument beginning with "--" can still be given.
#pragma once

#include <string>
#include <vector>

namespace utimport {

struct CommandLine {
  enum class Action {
    kRun,         // run the import named by the first of args
    kHelp,        // --help or -h: print the usage and end
    kVersion,     // --version: print the version and end
    kUsageError,  // an unknown option: nothing is read or touched
  };
  Action action = Action::kRun;
  // The arguments that are not options, in their order; the import number
  // is the first of them (missing or empty: the run logs that it has none).
  std::vector<std::string> args;
  // For kUsageError: the argument that was not understood.
  std::string unknown;

  // Whether the run has an import number to look for; without one it
  // reports that the import is not defined.
  bool HasImportNumber() const { return !args.empty() && !args.front().empty(); }
};

CommandLine ParseCommandLine(const std::vector<std::string>& argv);

}  // namespace utimport
