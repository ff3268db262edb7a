#include "app/CommandLine.h"

#include <charconv>
#include <cstddef>

namespace utimport {

namespace {

constexpr const char* kEndOfOptions = "--";
constexpr const char* kCheck = "--check";
constexpr const char* kMaxRejected = "--max-rejected";
constexpr const char* kMetricsFile = "--metrics-file";

bool LooksLikeOption(const std::string& arg) { return arg.starts_with("--"); }

// A whole number of at least 1 in decimal digits, nothing else.
std::optional<std::int32_t> PositiveNumber(const std::string& text) {
  std::int32_t value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || text.front() == '-' || text.front() == '+' || ec != std::errc() || ptr != end ||
      value < 1)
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
      } else if (auto value = ValueOf(arg, kMaxRejected)) {
        if (auto number = PositiveNumber(*value))
          line_.max_rejected = *number;
        else
          Refuse(std::string(kMaxRejected) + " needs a whole number above 0, not \"" + *value + "\"");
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

}  // namespace utimport
