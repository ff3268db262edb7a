// RunCounters: how far the run has come: the non-empty lines taken so far
// (the line number of every message of the run; blank lines do not count)
// and those that failed, and how much of that is settled for good. The
// record loop counts; the finish entry, the summary and the figures read
// them.
#pragma once

#include <algorithm>
#include <cstdint>

namespace utimport {

struct RunCounters {
  std::int32_t line_number = 0;
  std::int32_t error_count = 0;
  // The first line that the run applies (--from-line; else 1): the taken
  // lines before it are read and skipped, and count as settled.
  std::int32_t first_line = 1;
  // Every line up to settled_line is committed, or rejected and in
  // import.log; settled_errors of this run's lines among them are rejected.
  // A line in hand, or a group whose commit is not done, is not settled.
  std::int32_t settled_line = 0;
  std::int32_t settled_errors = 0;
  // When the run ended inside its file: the first line that it leaves to
  // the next run (0 when it went to the end of the file, or stopped before
  // reading a line).
  std::int32_t continue_from = 0;

  // The lines that this run settled: what its summary and figures count.
  std::int32_t SettledTaken() const { return std::max(0, settled_line - (first_line - 1)); }
};

}  // namespace utimport
