#include "app/CommandLine.h"

namespace utimport {

namespace {

constexpr const char* kEndOfOptions = "--";

bool LooksLikeOption(const std::string& arg) { return arg.starts_with("--"); }

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& argv) {
  CommandLine line;
  bool options_ended = false;
  for (const std::string& arg : argv) {
    if (options_ended) {
      line.args.push_back(arg);
    } else if (arg == kEndOfOptions) {
      options_ended = true;
    } else if (arg == "--help" || arg == "-h") {
      // The first of the informing options answers.
      if (line.action == CommandLine::Action::kRun) line.action = CommandLine::Action::kHelp;
    } else if (arg == "--version") {
      if (line.action == CommandLine::Action::kRun) line.action = CommandLine::Action::kVersion;
    } else if (LooksLikeOption(arg)) {
      // Refused wherever it stands: an option misspelt, or one of a later
      // version, must not run an import as if it were not there.
      if (line.unknown.empty()) line.unknown = arg;
    } else {
      line.args.push_back(arg);
    }
  }
  if (!line.unknown.empty()) line.action = CommandLine::Action::kUsageError;
  return line;
}

}  // namespace utimport
