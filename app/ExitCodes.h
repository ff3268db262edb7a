// Process exit codes, so that a scheduler never reads a failed run as a
// success.
#pragma once

constexpr int kExitCompleted = 0;         // the run completed; rejected lines included
constexpr int kExitConnectionFailed = 2;  // the database connection could not be opened
constexpr int kExitRunFailed = 3;         // an "ERROR:" entry: definition, input file,
                                          // reference values or rejected-lines file
