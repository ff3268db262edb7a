#include "log/GlobalLog.h"

#include <string_view>
#include <utility>

#include "log/HourlyFileLog.h"
#include "platform/ExePath.h"
#include "platform/StandardError.h"
#include "text/Format.h"

namespace utimport {

namespace {

// The executable's directory and name go between double quotes so that the
// formatter copies them literally: letters such as "MM" or "SS" in a path
// must not turn into digits, nor the colon of a drive into a time separator.
#ifdef _WIN32
const std::string kGlobalLogTemplate = "\"%sLogs\\\"YYYY\"_\"MM\"_\"DD\"\\\"HH\"_%s.log\"";
#else
const std::string kGlobalLogTemplate = "\"%sLogs/\"YYYY\"_\"MM\"_\"DD\"/\"HH\"_%s.log\"";
#endif

constexpr std::string_view kRunFailurePrefix = "ERROR:";

std::unique_ptr<EventLog> GlobalLog;

// Builds GlobalLog at module start and destroys it at module end.
struct GlobalLogLifetime {
  GlobalLogLifetime() { CreateGlobalLog(); }
  ~GlobalLogLifetime() { FreeGlobalLog(); }
};
// Defined after GlobalLog, so constructed after it and destroyed before it.
const GlobalLogLifetime kGlobalLogLifetime;

}  // namespace

void CreateGlobalLog() {
  try {
    std::string pattern = Format(kGlobalLogTemplate, ExecutableDir(), ExecutableName());
    GlobalLog = std::make_unique<HourlyFileLog>(std::move(pattern));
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

std::vector<std::string> GlobalLogFiles() {
  try {
    return GlobalLog ? GlobalLog->FilesWritten() : std::vector<std::string>();
  } catch (...) {
    return {};
  }
}

void ReplaceGlobalLog(std::unique_ptr<EventLog> log) { GlobalLog = std::move(log); }

EventLog* GetGlobalLog() { return GlobalLog.get(); }

}  // namespace utimport
