#include "log/GlobalLog.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "log/HourlyFileLog.h"
#include "platform/FileNames.h"
#include "platform/PathText.h"
#include "platform/StandardError.h"
#include "text/Cp1251.h"
#include "text/Format.h"

namespace utimport {

namespace {

constexpr std::string_view kRunFailurePrefix = "ERROR:";

// The hour file, and why it cannot be written.
const std::string kMsgLogFileUnwritable = Win1251(
    "Не удалось записать журнал событий в файл \"%s\" (%s): записи журнала идут в стандартный поток "
    "ошибок");

std::unique_ptr<EventLog> GlobalLog;
std::string EntryMark;

std::string Marked(const std::string& message) {
  if (EntryMark.empty()) return message;
  std::string marked = message;
  marked.insert(std::min(marked.find("\r\n"), marked.size()), EntryMark);
  return marked;
}

// An entry that cannot reach its hour file (the directory not writable or
// made by another account, the disk full) goes to standard error instead,
// where the scheduler that started the run looks, so that no entry is lost
// without a word. Before the first such entry of each file, a notice names
// the file and the system's reason, once.
class StandardErrorFallback {
 public:
  void operator()(const DroppedEntry& dropped) {
    if (dropped.file != noticed_file_) {
      noticed_file_ = dropped.file;
      WriteStandardErrorLine(Format(kMsgLogFileUnwritable, PathForLog(dropped.file), dropped.reason));
    }
    // A failure of the run is on standard error already (see WriteLog).
    if (dropped.message.starts_with(kRunFailurePrefix)) return;
    std::string_view entry = dropped.entry;
    if (entry.ends_with("\r\n")) entry.remove_suffix(2);
    WriteStandardErrorLine(std::string(entry));
  }

 private:
  std::string noticed_file_;
};

}  // namespace

std::unique_ptr<EventLog> MakeProgramLog(const Environment& env) {
  auto log = std::make_unique<HourlyFileLog>(EventLogFilePattern(env.program_dir, env.program_name), env.now);
  log->SetDroppedEntryHandler(StandardErrorFallback());
  return log;
}

GlobalLogScope::GlobalLogScope(std::unique_ptr<EventLog> log) : previous_(std::move(GlobalLog)) {
  GlobalLog = std::move(log);
}

// Log destructors do not raise.
GlobalLogScope::~GlobalLogScope() { GlobalLog = std::move(previous_); }

bool WriteLog(const std::string& text) {
  const std::string message = Marked(text);
  // A failure of the run as a whole goes to standard error as well, where
  // the scheduler that started the run looks, even when no log is written.
  if (message.starts_with(kRunFailurePrefix)) WriteStandardErrorLine(message);
  try {
    if (!GlobalLog) return false;
    GlobalLog->Write(message);
    return true;
  } catch (...) {
    return false;
  }
}

void SetEntryMark(std::string mark) { EntryMark = std::move(mark); }

std::vector<std::string> GlobalLogFiles() {
  try {
    return GlobalLog ? GlobalLog->FilesWritten() : std::vector<std::string>();
  } catch (...) {
    return {};
  }
}

}  // namespace utimport
