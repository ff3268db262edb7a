#include "app/RunMetrics.h"

#include <charconv>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string_view>

#include "log/LogFileSystem.h"
#include "platform/ReplacedFile.h"

namespace utimport {

namespace {

constexpr const char* kLastCompleted = "utimport_last_completed_run_end_time_seconds";

// Label values in the exposition format: backslash, double quote and line
// end escaped.
std::string LabelValue(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\\' || c == '"') out += '\\';
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    out += c;
  }
  return out;
}

std::string Labels(const RunFigures& f) {
  return "{import=\"" + LabelValue(f.import_number) + "\",mode=\"" + (f.check ? "check" : "import") + "\"}";
}

std::string Number(double value) {
  char buffer[64];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 3);
  return std::string(buffer, end);
}

std::string Number(std::int64_t value) { return std::to_string(value); }
// A value carried over from the file before, as it was written there.
std::string Number(const std::string& value) { return value; }

template <typename Value>
void Metric(std::string& out, const char* name, const char* help, const std::string& labels, Value value) {
  out += "# HELP ";
  out += name;
  out += ' ';
  out += help;
  out += "\n# TYPE ";
  out += name;
  out += " gauge\n";
  out += name + labels + ' ' + Number(value) + '\n';
}

// The value that `previous` gives for the sample "name{labels}", if any.
std::optional<std::string> PreviousSample(const std::string& previous, const std::string& sample) {
  std::istringstream lines(previous);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.size() > sample.size() && line.compare(0, sample.size(), sample) == 0 && line[sample.size()] == ' ') {
      std::string value = line.substr(sample.size() + 1);
      double parsed = 0;
      const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), parsed);
      if (ec == std::errc() && end == value.data() + value.size()) return value;
    }
  }
  return std::nullopt;
}

bool WholeNumber(const std::string& text) {
  std::string_view digits = text;
  if (digits.starts_with('-')) digits.remove_prefix(1);
  return !digits.empty() && digits.size() <= 10 && digits.find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace

std::string MetricsText(const RunFigures& f, const std::string& previous) {
  const std::string labels = Labels(f);
  std::string out;
  Metric(out, "utimport_run_start_time_seconds", "When the last run started, seconds since the epoch.", labels,
         f.start_time);
  Metric(out, "utimport_run_end_time_seconds", "When the last run ended, seconds since the epoch.", labels, f.end_time);
  Metric(out, "utimport_run_duration_seconds", "How long the last run took.", labels, f.seconds);
  Metric(out, "utimport_run_exit_code",
         "Exit code of the last run: 0 all imported, 1 lines rejected, 2 no connection, 3 failed, 4 stopped.", labels,
         std::int64_t{f.exit_code});
  Metric(out, "utimport_run_lines_taken", "Non-empty lines the last run took from its file.", labels,
         std::int64_t{f.lines_taken});
  Metric(out, "utimport_run_lines_imported", "Lines the last run imported.", labels,
         std::int64_t{f.lines_taken - f.lines_rejected});
  Metric(out, "utimport_run_lines_rejected", "Lines the last run rejected.", labels, std::int64_t{f.lines_rejected});
  const bool completed = f.exit_code == 0 || f.exit_code == 1;
  const std::optional<std::string> kept =
      completed ? std::optional<std::string>(Number(f.end_time)) : PreviousSample(previous, kLastCompleted + labels);
  if (kept)
    Metric(out, kLastCompleted,
           "When a run last went to the end of its file (exit code 0 or 1), seconds since the epoch.", labels, *kept);
  return out;
}

std::string MetricsFilePath(const std::string& option_path, const std::string& import_number, bool check) {
  if (!IsExistingDirectory(option_path)) return option_path;
  std::string dir = option_path;
#ifdef _WIN32
  if (!dir.ends_with('\\') && !dir.ends_with('/')) dir += '\\';
#else
  if (!dir.ends_with('/')) dir += '/';
#endif
  return dir + "utimport_" + (WholeNumber(import_number) ? import_number : std::string("unknown")) +
         (check ? "_check" : "") + ".prom";
}

std::optional<std::string> WriteMetricsFile(const std::string& path, const RunFigures& figures) {
  std::string previous;
  if (std::ifstream in{path, std::ios::binary}) {
    std::ostringstream text;
    text << in.rdbuf();
    previous = text.str();
  }
  return ReplaceFileContents(path, MetricsText(figures, previous));
}

}  // namespace utimport
