#include "input/ResumeState.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <map>

#include "log/LogFileSystem.h"
#include "platform/File.h"
#include "platform/PathText.h"
#include "platform/ReplacedFile.h"

namespace utimport {

namespace {

// The first line of every state file; a later layout gets another number.
constexpr std::string_view kHeader = "utimport resume state 1";
// A state is a few hundred bytes and a line number a group; anything much
// larger was not written here, and is read no further.
constexpr std::size_t kLargestState = 1 << 20;

// Values are bytes as they stand, but for the line ends and the escape
// itself, written %0A, %0D and %25.
std::string Escaped(std::string_view value) {
  std::string out;
  for (char c : value) {
    if (c == '%' || c == '\n' || c == '\r') {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(c));
      out += hex;
    } else {
      out += c;
    }
  }
  return out;
}

std::optional<std::string> Unescaped(std::string_view value) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '%') {
      out += value[i];
      continue;
    }
    unsigned byte = 0;
    if (i + 2 >= value.size()) return std::nullopt;
    const char* digits = value.data() + i + 1;
    if (std::from_chars(digits, digits + 2, byte, 16).ptr != digits + 2) return std::nullopt;
    out += static_cast<char>(byte);
    i += 2;
  }
  return out;
}

template <typename Number>
std::optional<Number> NumberIn(std::string_view text) {
  Number value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The fields of a state file by name; a name given twice is refused.
class Fields {
 public:
  bool Add(std::string_view name, std::string_view value) {
    return fields_.emplace(std::string(name), std::string(value)).second;
  }
  bool Has(const std::string& name) const { return fields_.count(name) != 0; }

  template <typename Number>
  std::optional<Number> Whole(const std::string& name) const {
    auto it = fields_.find(name);
    if (it == fields_.end()) return std::nullopt;
    return NumberIn<Number>(it->second);
  }
  std::optional<std::string> Text(const std::string& name) const {
    auto it = fields_.find(name);
    if (it == fields_.end()) return std::nullopt;
    return Unescaped(it->second);
  }
  std::optional<std::vector<std::int32_t>> Lines(const std::string& name) const {
    auto it = fields_.find(name);
    if (it == fields_.end()) return std::nullopt;
    std::vector<std::int32_t> lines;
    std::string_view rest = it->second;
    while (!rest.empty()) {
      const std::size_t blank = rest.find(' ');
      const std::optional<std::int32_t> line = NumberIn<std::int32_t>(rest.substr(0, blank));
      if (!line) return std::nullopt;
      lines.push_back(*line);
      rest = blank == std::string_view::npos ? std::string_view() : rest.substr(blank + 1);
    }
    return lines;
  }

 private:
  std::map<std::string, std::string> fields_;
};

void Put(std::string& out, const char* name, const std::string& value) {
  out.append(name).append(" ").append(value).append("\n");
}

template <typename Number>
void Put(std::string& out, const char* name, Number value) {
  Put(out, name, std::to_string(value));
}

}  // namespace

std::string FormatResumeState(const ResumeState& state) {
  std::string out(kHeader);
  out += "\n";
  Put(out, "import", state.import_number);
  Put(out, "database", Escaped(state.database));
  Put(out, "file", Escaped(state.file));
  Put(out, "size", state.identity.size);
  Put(out, "modified", state.identity.modified);
  Put(out, "head", state.identity.head_hash);
  Put(out, "line", state.last_line);
  Put(out, "end", state.at_end ? 1 : 0);
  if (const std::optional<PendingGroup>& group = state.pending) {
    Put(out, "group", std::to_string(group->first_line) + " " + std::to_string(group->last_line));
    Put(out, "phase", std::string(group->phase == PendingGroup::Phase::kPrepared ? "prepared" : "preparing"));
    if (group->transaction) Put(out, "transaction", *group->transaction);
    std::string rejected;
    for (std::int32_t line : group->rejected_lines) {
      if (!rejected.empty()) rejected += ' ';
      rejected += std::to_string(line);
    }
    Put(out, "rejected", rejected);
    Put(out, "rejected-from", group->rejected_from);
  }
  return out;
}

std::optional<ResumeState> ParseResumeState(std::string_view text, std::string& why) {
  if (!text.starts_with(kHeader) || text.substr(kHeader.size(), 1) != "\n") {
    why = "not a state file of this program";
    return std::nullopt;
  }
  Fields fields;
  std::string_view rest = text.substr(kHeader.size() + 1);
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    if (end == std::string_view::npos) {
      why = "the file ends inside a line";
      return std::nullopt;
    }
    const std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end + 1);
    const std::size_t blank = line.find(' ');
    if (blank == std::string_view::npos || !fields.Add(line.substr(0, blank), line.substr(blank + 1))) {
      why = "a line that is not \"name value\", or a name given twice";
      return std::nullopt;
    }
  }
  ResumeState state;
  const auto import_number = fields.Whole<std::int32_t>("import");
  const auto database = fields.Text("database");
  const auto file = fields.Text("file");
  const auto size = fields.Whole<std::uint64_t>("size");
  const auto modified = fields.Whole<std::int64_t>("modified");
  const auto head = fields.Whole<std::uint64_t>("head");
  const auto last_line = fields.Whole<std::int32_t>("line");
  const auto at_end = fields.Whole<int>("end");
  if (!import_number || !database || !file || !size || !modified || !head || !last_line || !at_end || *last_line < 0 ||
      (*at_end != 0 && *at_end != 1)) {
    why = "a field is missing or wrong";
    return std::nullopt;
  }
  state.import_number = *import_number;
  state.database = *database;
  state.file = *file;
  state.identity = {*size, *modified, *head};
  state.last_line = *last_line;
  state.at_end = *at_end == 1;
  if (fields.Has("group")) {
    PendingGroup group;
    const auto lines = fields.Lines("group");
    const auto phase = fields.Text("phase");
    const auto rejected = fields.Lines("rejected");
    const auto rejected_from = fields.Whole<std::uint64_t>("rejected-from");
    if (!lines || lines->size() != 2 || (*lines)[0] < 1 || (*lines)[1] < (*lines)[0] || !phase ||
        (*phase != "preparing" && *phase != "prepared") || !rejected || !rejected_from ||
        (fields.Has("transaction") && !fields.Whole<std::int64_t>("transaction"))) {
      why = "the group under way is described wrongly";
      return std::nullopt;
    }
    group.first_line = (*lines)[0];
    group.last_line = (*lines)[1];
    group.phase = *phase == "prepared" ? PendingGroup::Phase::kPrepared : PendingGroup::Phase::kPreparing;
    if (fields.Has("transaction")) group.transaction = fields.Whole<std::int64_t>("transaction");
    group.rejected_lines = *rejected;
    group.rejected_from = *rejected_from;
    state.pending = group;
  }
  return state;
}

bool SameInput(const ResumeState& state, const ResumeState& current) {
  return state.import_number == current.import_number && state.database == current.database &&
         state.file == current.file && state.identity == current.identity;
}

ResumePlan PlanResume(const StateReading& reading, const ResumeState& current) {
  switch (reading.kind) {
    case StateReading::Kind::kAbsent:
      return {ResumePlan::Kind::kNoState, 1};
    case StateReading::Kind::kUnreadable:
      return {ResumePlan::Kind::kUnreadable, 1};
    case StateReading::Kind::kRead:
      break;
  }
  if (!SameInput(reading.state, current)) return {ResumePlan::Kind::kOtherFile, 1};
  if (reading.state.at_end) return {ResumePlan::Kind::kNothingToDo, 0};
  return {ResumePlan::Kind::kContinue, reading.state.last_line + 1};
}

StateReading ReadResumeState(const std::string& path) {
  StateReading reading;
  File file = File::OpenForReading(path);
  if (!file.Valid()) {
    if (file.LastError() == ENOENT) return reading;
    reading.kind = StateReading::Kind::kUnreadable;
    reading.reason = std::strerror(file.LastError());
    return reading;
  }
  std::string text;
  if (!file.ReadAtMost(kLargestState, text)) {
    reading.kind = StateReading::Kind::kUnreadable;
    reading.reason = std::strerror(file.LastError());
    return reading;
  }
  std::string why;
  std::optional<ResumeState> state = ParseResumeState(text, why);
  if (!state) {
    reading.kind = StateReading::Kind::kUnreadable;
    reading.reason = why;
    return reading;
  }
  reading.kind = StateReading::Kind::kRead;
  reading.state = std::move(*state);
  return reading;
}

std::optional<std::string> WriteResumeState(const std::string& path, const ResumeState& state, Durability durability) {
  std::string reason;
  const std::string dir = DirectoryPart(path);
  if (!IsExistingDirectory(dir) && !CreateDirectoryChain(dir, &reason)) return reason;
  if (std::optional<std::string> failure = ReplaceFileContents(path, FormatResumeState(state), durability))
    return failure;
  return std::nullopt;
}

std::optional<std::string> RemoveResumeState(const std::string& path) {
  if (std::remove(path.c_str()) == 0 || errno == ENOENT) return std::nullopt;
  return std::string(std::strerror(errno));
}

}  // namespace utimport
