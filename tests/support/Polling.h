// Waiting for a state of another process, or of what it writes, by looking
// again and again. Every limit here is a safety net against a hung run,
// generous for a busy machine, never a measurement: a test waits for a
// state, not for a time.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>

#include "tests/support/ProcessRun.h"

namespace utimport {

// Polls `done` until it holds; throws std::runtime_error naming `what` when
// the limit passes first.
void WaitUntil(const std::function<bool()>& done, const std::string& what,
               std::chrono::milliseconds limit = std::chrono::seconds(60));

// Waits until the event log of the copy holds the text (UTF-8).
void WaitForLog(const InstalledCopy& copy, const std::string& utf8_text);

// The state letter of /proc/<pid>/stat (R, S, T: stopped, Z, ...); '?' when
// the process is gone.
char ProcessState(pid_t pid);

// Stops the process (SIGSTOP) at a moment when `wanted`, asked while it is
// stopped, holds; until then it is let go on (SIGCONT) and stopped again.
// The caller resumes it with SIGCONT. Throws when the process ends first or
// the limit passes, naming `what`.
void StopWhen(pid_t pid, const std::function<bool()>& wanted, const std::string& what);

}  // namespace utimport
