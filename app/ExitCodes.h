// Process exit codes, so that a scheduler never reads a failed, partial or
// stopped run as a success.
#pragma once

namespace utimport {

constexpr int kExitCompleted = 0;         // every non-empty line was imported
constexpr int kExitLinesRejected = 1;     // the run went to the end of the file, with
                                          // rejected lines (they are in import.log)
constexpr int kExitConnectionFailed = 2;  // the database connection could not be opened
constexpr int kExitRunFailed = 3;         // an "ERROR:" entry: the run failed as a whole
constexpr int kExitStopped = 4;           // a command stopped the run before the end of
                                          // the file, or unloaded the program before it

}  // namespace utimport
