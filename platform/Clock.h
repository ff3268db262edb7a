// The local clock, and the sleep of the calling thread. What the clock's
// moments are and how they are written is text/DateTime.h.
#pragma once

#include <cstdint>

#include "text/DateTime.h"

namespace utimport {

// The current local date and time (time zone and daylight saving applied).
LocalDateTime LocalNow();

// Sleeps the calling thread for the given time.
void SleepMilliseconds(std::int32_t milliseconds);

}  // namespace utimport
