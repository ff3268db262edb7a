// The summary line that a run ending with exit code 1 (lines rejected) or 4
// (stopped) writes last on standard error, as a test expects it of an
// installed copy.
#pragma once

#include <string>

#include "tests/support/ProcessRun.h"

namespace utimport {

// UTF-8, with its line end: the counts, import.log beside the copy when
// lines were rejected, and the hour files now in the copy's Logs tree (the
// tree holding this run's files alone), or the word that none was written;
// for a run that ended inside its file, the command that continues it.
std::string ExpectedSummary(const InstalledCopy& copy, int taken, int rejected,
                            const std::string& continuing_command = "");

// What follows an entry (and the summary) of a run that ended inside its
// file: "; продолжить: " and the command, e.g. "utimport --from-line 4 4".
std::string Continuing(const std::string& command);

}  // namespace utimport
