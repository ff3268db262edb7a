#include "app/CommandLine.h"

#include <charconv>
#include <cstddef>

namespace utimport {

namespace {

constexpr const char* kEndOfOptions = "--";
constexpr const char* kCheck = "--check";
constexpr const char* kMaxRejected = "--max-rejected";
constexpr const char* kMetricsFile = "--metrics-file";
constexpr const char* kCommitEvery = "--commit-every";
constexpr const char* kFromLine = "--from-line";
constexpr const char* kResume = "--resume";

bool LooksLikeOption(const std::string& arg) { return arg.starts_with("--"); }

// A whole number of at least 1 in decimal digits, nothing else.
std::optional<std::int32_t> PositiveNumber(const std::string& text) {
  std::int32_t value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || text.front() == '-' || text.front() == '+' || ec != std::errc() || ptr != end || value < 1)
    return std::nullopt;
  return value;
}

class Parser {
 public:
  explicit Parser(const std::vector<std::string>& argv) : argv_(argv) {}

  CommandLine Parse() {
    bool options_ended = false;
    for (i_ = 0; i_ < argv_.size(); ++i_) {
      const std::string& arg = argv_[i_];
      if (options_ended) {
        line_.args.push_back(arg);
      } else if (arg == kEndOfOptions) {
        options_ended = true;
      } else if (arg == "--help" || arg == "-h") {
        Inform(CommandLine::Action::kHelp);
      } else if (arg == "--version") {
        Inform(CommandLine::Action::kVersion);
      } else if (arg == kCheck) {
        line_.check = true;
      } else if (arg == kResume) {
        line_.resume = true;
      } else if (auto value = ValueOf(arg, kMaxRejected)) {
        line_.max_rejected = Count(kMaxRejected, *value);
      } else if (auto value = ValueOf(arg, kCommitEvery)) {
        line_.commit_every = Count(kCommitEvery, *value);
      } else if (auto value = ValueOf(arg, kFromLine)) {
        line_.from_line = Count(kFromLine, *value);
      } else if (auto value = ValueOf(arg, kMetricsFile)) {
        if (value->empty())
          Refuse(std::string(kMetricsFile) + " needs a path");
        else
          line_.metrics_file = *value;
      } else if (LooksLikeOption(arg)) {
        // Refused wherever it stands: an option misspelt, or one of a later
        // version, must not run an import as if it were not there.
        Refuse("unknown option " + arg);
      } else {
        line_.args.push_back(arg);
      }
    }
    RefuseTogether(line_.check, kCheck, line_.commit_every.has_value(), kCommitEvery,
                   "a check is one transaction, rolled back at its end");
    RefuseTogether(line_.from_line.has_value(), kFromLine, line_.resume, kResume,
                   "the one names the line, the other takes it from the state file");
    if (!line_.refusal.empty()) line_.action = CommandLine::Action::kUsageError;
    return line_;
  }

 private:
  // The first of the informing options answers.
  void Inform(CommandLine::Action action) {
    if (line_.action == CommandLine::Action::kRun) line_.action = action;
  }

  // The first refusal is the one told.
  void Refuse(std::string why) {
    if (line_.refusal.empty()) line_.refusal = std::move(why);
  }

  // The value of an option that counts (lines, rejected lines): refused
  // unless it is a whole number above 0.
  std::optional<std::int32_t> Count(const char* option, const std::string& value) {
    std::optional<std::int32_t> number = PositiveNumber(value);
    if (!number) Refuse(std::string(option) + " needs a whole number above 0, not \"" + value + "\"");
    return number;
  }

  void RefuseTogether(bool first, const char* first_name, bool second, const char* second_name, const char* why) {
    if (first && second) Refuse(std::string(first_name) + " and " + second_name + " cannot go together: " + why);
  }

  // The value of the option `name` when arg is that option: after "=" in
  // the same argument, or the next argument (taken, whatever it looks like).
  // Nothing when arg is another option; a missing value is refused.
  std::optional<std::string> ValueOf(const std::string& arg, const std::string& name) {
    if (arg.starts_with(name + "=")) return arg.substr(name.size() + 1);
    if (arg != name) return std::nullopt;
    if (i_ + 1 >= argv_.size()) {
      Refuse(name + " needs a value");
      return std::string();
    }
    return argv_[++i_];
  }

  const std::vector<std::string>& argv_;
  std::size_t i_ = 0;
  CommandLine line_;
};

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& argv) { return Parser(argv).Parse(); }

namespace {

// An argument as the command shell of the system takes it back: as it
// stands when it is plain, else quoted (POSIX shells: between single
// quotes, a single quote as '\''; cmd.exe: between double quotes).
std::string ShellWord(const std::string& word) {
  const bool plain = !word.empty() && word.find_first_not_of(
                                          "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
                                          "-_./:=,+@%") == std::string::npos;
  if (plain) return word;
#ifdef _WIN32
  return "\"" + word + "\"";
#else
  std::string quoted = "'";
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
#endif
}

}  // namespace

std::string CommandLine::ContinuingCommand(const std::string& program_name, std::int32_t line) const {
  std::string command = ShellWord(program_name);
  const auto add = [&](const std::string& word) {
    command += ' ';
    command += ShellWord(word);
  };
  if (check) add(kCheck);
  const auto add_option = [&](const char* option, const std::string& value) {
    add(option);
    add(value);
  };
  if (commit_every) add_option(kCommitEvery, std::to_string(*commit_every));
  if (max_rejected) add_option(kMaxRejected, std::to_string(*max_rejected));
  if (metrics_file) add_option(kMetricsFile, *metrics_file);
  add_option(kFromLine, std::to_string(line));
  if (!args.empty()) {
    // An import number that looks like an option stands after "--".
    if (LooksLikeOption(args.front())) command += " --";
    add(args.front());
  }
  return command;
}

}  // namespace utimport
