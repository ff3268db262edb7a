// RunOutcome: how the one run of the process ended, and the one place that
// turns it into the process exit code a scheduler acts on.
#pragma once

namespace utimport {

enum class RunOutcome {
  kUnloadedBeforeRun,  // unloaded before the run started: nothing was done
  kCompleted,          // to the end of the file, every non-empty line imported
  kLinesRejected,      // to the end of the file, some lines in import.log
  kConnectionFailed,   // the connection could not be opened
  kFailed,             // the run failed as a whole (its "ERROR:" entry says why)
  kStopped,            // a command stopped the run before the end of the file
};

int ExitCodeFor(RunOutcome outcome);

}  // namespace utimport
