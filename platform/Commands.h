// The operator's two commands on Linux, where a server has no notification
// area: SIGUSR1 is "stop after the line in hand", SIGUSR2 is "unload",
// SIGINT / SIGTERM are both at once, and SIGHUP (the terminal that started
// the program has gone) is stop. The signals are blocked from the start
// and only collected where the program handles its messages (the event loop
// and the record loop's progress step), so a command never interrupts a
// statement or a line half-way.
#pragma once

namespace utimport {

struct PendingCommands {
  bool stop = false;
  bool unload = false;
  bool Any() const { return stop || unload; }
};

// Blocks the command signals for the whole process. Call at the very start
// of main, before any thread exists, so that every thread inherits the mask.
void BlockCommandSignals();

// Collects the commands that arrived, waiting at most timeout_ms for the
// first one (0: only what is pending now). Several signals of one kind
// while pending count once.
PendingCommands TakeCommands(int timeout_ms);

}  // namespace utimport
