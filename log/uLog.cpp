#include "log/uLog.h"

#include <string_view>
#include <utility>

#include "log/LogFileSystem.h"
#include "platform/Cp1251.h"
#include "platform/ExePath.h"
#include "platform/Format.h"
#include "platform/RegionalSettings.h"
#include "platform/StandardError.h"

namespace {

// The executable's directory and name go between double quotes so that the
// formatter copies them literally: letters such as "MM" or "SS" in a path
// must not turn into digits, nor the colon of a drive into a time separator.
#ifdef _WIN32
const std::string kGlobalLogTemplate = "\"%sLogs\\\"YYYY\"_\"MM\"_\"DD\"\\\"HH\"_%s.log\"";
#else
const std::string kGlobalLogTemplate = "\"%sLogs/\"YYYY\"_\"MM\"_\"DD\"/\"HH\"_%s.log\"";
#endif

const std::string kEntryPrefixPattern = "HH:NN:SS ";
constexpr std::string_view kRunFailurePrefix = "ERROR:";
constexpr std::string_view kLineEnd = "\r\n";

// One entry goes out in one write() from a buffer of this size at most.
constexpr size_t kMaxEntryBytes = 8191;

std::unique_ptr<tCustomLog> GlobalLog;

// An entry over the limit keeps its line end, so that the next entry still
// starts on a line of its own.
std::string LimitedEntry(std::string entry) {
  const size_t room = kMaxEntryBytes - kLineEnd.size();
  if (entry.size() > room) entry.resize(room);
  entry += kLineEnd;
  return entry;
}

// Builds GlobalLog at module start and destroys it at module end.
struct GlobalLogLifetime {
  GlobalLogLifetime() { CreateGlobalLog(); }
  ~GlobalLogLifetime() { FreeGlobalLog(); }
};
// Defined after GlobalLog, so constructed after it and destroyed before it.
const GlobalLogLifetime kGlobalLogLifetime;

}  // namespace

tFileLog::tFileLog(std::string fileName) : FLogFileName(std::move(fileName)), FClock(LocalNow) {}

void tFileLog::SetClock(std::function<LocalDateTime()> clock) { FClock = std::move(clock); }

void tFileLog::SetTimeSeparator(char separator) { FTimeSeparator = separator; }

LocalDateTime tFileLog::Now() const { return FClock(); }

// The regional settings are read at the first write, not at construction:
// GlobalLog is built before main() has set the process locale.
char tFileLog::TimeSeparator() const {
  return FTimeSeparator ? *FTimeSeparator : CurrentRegionalSettings().timeSeparator;
}

std::string tFileLog::GetFileName() { return FLogFileName; }

// The file is opened and closed within AppendLogEntry, so under FLock.
bool tFileLog::Write(const std::string& message) {
  std::lock_guard<std::mutex> hold(FLock);
  const std::string fileName = GetFileName();
  if (fileName.empty()) return false;
  const std::string entry =
      LimitedEntry(FormatDateTime(kEntryPrefixPattern, Now(), TimeSeparator()) + message);
  return AppendLogEntry(fileName, entry);
}

tTimeSeparatedFileLog::tTimeSeparatedFileLog(std::string pattern)
    : tFileLog(std::string()), FFileNamePattern(std::move(pattern)) {}

// Within one hour the name does not change, so the directory is not looked
// at again: a day directory removed during the hour stays missing, and the
// entries of that hour are dropped, until the next hour makes a new name.
std::string tTimeSeparatedFileLog::GetFileName() {
  std::string newName = FormatDateTime(FFileNamePattern, Now(), TimeSeparator());
  if (UpperCase(newName) == UpperCase(FLogFileName)) return FLogFileName;
  FLogFileName = CreateDirectoryChain(DirectoryPart(newName)) ? std::move(newName) : std::string();
  return FLogFileName;
}

bool CreateDirectoryChain(const std::string& path) {
  if (path.empty()) return false;
  std::string dir = path;
  if (dir.back() == kPathSeparator) dir.pop_back();
  if (IsTakenAsExisting(dir)) return true;
  if (IsExistingDirectory(dir)) return true;
  std::string parent = DirectoryPart(dir);
  if (parent == dir) return true;
  if (!CreateDirectoryChain(parent)) return false;
  return MakeDirectory(dir);
}

void CreateGlobalLog() {
  try {
    std::string pattern = Format(kGlobalLogTemplate, ExecutableDir(), ExecutableName());
    GlobalLog = std::make_unique<tTimeSeparatedFileLog>(std::move(pattern));
  } catch (...) {
    // No path of our own, no event log: the run goes on without one.
  }
}

// Log destructors do not raise, so there is nothing to swallow here.
void FreeGlobalLog() { GlobalLog.reset(); }

bool WriteLog(const std::string& message) {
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

void ReplaceGlobalLog(std::unique_ptr<tCustomLog> log) { GlobalLog = std::move(log); }

tCustomLog* GetGlobalLog() { return GlobalLog.get(); }
