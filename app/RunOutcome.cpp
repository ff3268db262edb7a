#include "app/RunOutcome.h"

#include "app/ExitCodes.h"

namespace utimport {

// There is no default case, so a compiler can warn when a new outcome has no code.
int ExitCodeFor(RunOutcome outcome) {
  switch (outcome) {
    case RunOutcome::kCompleted:
      return kExitCompleted;
    case RunOutcome::kLinesRejected:
      return kExitLinesRejected;
    case RunOutcome::kConnectionFailed:
      return kExitConnectionFailed;
    case RunOutcome::kFailed:
      return kExitRunFailed;
    case RunOutcome::kStopped:
    case RunOutcome::kUnloadedBeforeRun:
      return kExitStopped;
  }
  // Reached only by a value outside the enumerators, which then counts as failure.
  return kExitRunFailed;
}

}  // namespace utimport
