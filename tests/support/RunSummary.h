// The summary line that a run ending with exit code 1 (lines rejected) or 4
// (stopped) writes last on standard error, as a test expects it of an
// installed copy.
#pragma once

#include <string>

#include "tests/support/ProcessRun.h"

namespace utimport {

// UTF-8, with its line end: the counts, import.log beside the copy when
// lines were rejected, and the hour files now in the copy's Logs tree (the
// tree holding this run's files alone), or the word that none was written.
std::string ExpectedSummary(const InstalledCopy& copy, int taken, int rejected);

}  // namespace utimport
