// The local clock. What its moments are and how they are written is
// text/DateTime.h.
#pragma once

#include "text/DateTime.h"

namespace utimport {

// The current local date and time (time zone and daylight saving applied).
LocalDateTime LocalNow();

}  // namespace utimport
