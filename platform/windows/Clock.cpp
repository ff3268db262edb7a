#include "platform/Clock.h"

#include <windows.h>

namespace utimport {

// The system's local time, as the system itself shows it: its time zone
// and daylight-saving rules, not those of the C runtime's TZ variable.
LocalDateTime LocalNow() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  return LocalDateTime{now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond, now.wMilliseconds};
}

}  // namespace utimport
