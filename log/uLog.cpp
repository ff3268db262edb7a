#include "log/uLog.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string_view>
#include <utility>

#include "platform/Cp1251.h"
#include "platform/ExePath.h"
#include "platform/Format.h"
#include "platform/RegionalSettings.h"

namespace {

// The executable's directory and name go between double quotes so that the
// formatter copies them literally: letters such as "MM" or "SS" in a path
// must not turn into digits.
const std::string kGlobalLogTemplate = "\"%sLogs/\"YYYY\"_\"MM\"_\"DD\"/\"HH\"_%s.log\"";

const std::string kEntryPrefixPattern = "HH:NN:SS ";
constexpr std::string_view kLineEnd = "\r\n";

// One entry goes out in one write() from a buffer of this size at most.
constexpr size_t kMaxEntryBytes = 8191;

std::unique_ptr<tCustomLog> GlobalLog;

// Owns a descriptor and closes it on every way out of Write. Closing also
// releases the flock taken on it.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) close(fd_);
  }
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }

 private:
  int fd_;
};

// Write-through (O_DSYNC): the entry is on disk when write() returns.
int OpenForAppend(const std::string& fileName) {
  return open(fileName.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_DSYNC, 0644);
}

// Another writer (another run of the program) holds the file: the entry is
// dropped rather than waited for, as a run must never stall on its log.
bool LockExclusively(int fd) { return flock(fd, LOCK_EX | LOCK_NB) == 0; }

// An entry over the limit keeps its line end, so that the next entry still
// starts on a line of its own.
std::string LimitedEntry(std::string entry) {
  const size_t room = kMaxEntryBytes - kLineEnd.size();
  if (entry.size() > room) entry.resize(room);
  entry += kLineEnd;
  return entry;
}

// Everything up to and including the last separator; empty if there is none.
std::string DirectoryPart(const std::string& path) {
  size_t slash = path.rfind(kPathSeparator);
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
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

bool tFileLog::Write(const std::string& message) {
  // Declared before the descriptor: the file is closed before FLock is left.
  std::lock_guard<std::mutex> hold(FLock);
  const std::string fileName = GetFileName();
  if (fileName.empty()) return false;

  FileDescriptor file(OpenForAppend(fileName));
  if (!file.valid() || !LockExclusively(file.get())) return false;
  posix_fadvise(file.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
  if (lseek(file.get(), 0, SEEK_END) < 0) return false;

  const std::string entry =
      LimitedEntry(FormatDateTime(kEntryPrefixPattern, Now(), TimeSeparator()) + message);
  // One write() per entry; a short write is not checked.
  return write(file.get(), entry.data(), entry.size()) >= 0;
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

bool IsExistingDirectory(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool CreateDirectoryChain(const std::string& path) {
  if (path.empty()) return false;
  std::string dir = path;
  if (dir.back() == kPathSeparator) dir.pop_back();
  if (dir.empty()) return true;  // the root
  if (IsExistingDirectory(dir)) return true;
  std::string parent = DirectoryPart(dir);
  if (parent == dir) return true;
  if (!CreateDirectoryChain(parent)) return false;
  // 0777 under the umask, as for any directory a user creates.
  return mkdir(dir.c_str(), 0777) == 0;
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
