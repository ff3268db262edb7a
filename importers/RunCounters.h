// RunCounters: how far the run has come: the non-empty lines taken so far
// (the line number of every message of the run; blank lines do not count)
// and those that failed. The record loop counts; the finish entry, the
// summary and the figures read them.
#pragma once

#include <cstdint>

namespace utimport {

struct RunCounters {
  std::int32_t line_number = 0;
  std::int32_t error_count = 0;
};

}  // namespace utimport
