/*
 * Reads the system's real-time clock and gives it as local time, cut to whole milliseconds.
 */
#include "platform/Clock.h"

#include <ctime>

namespace utimport {

LocalDateTime LocalNow() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::tm local{};
  localtime_r(&now.tv_sec, &local);
  return FromTm(local, static_cast<int>(now.tv_nsec / 1000000));
}

}  // namespace utimport
