#include "platform/Commands.h"

#include <signal.h>
#include <time.h>

namespace utimport {

namespace {

sigset_t CommandSet() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGUSR1);
  sigaddset(&set, SIGUSR2);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  return set;
}

void Note(int sig, PendingCommands& out) {
  // SIGHUP: the terminal session that started the run has closed. The run
  // is stopped after the line in hand, as the operator would stop it, and
  // does not die half-way through a line.
  if (sig == SIGUSR1 || sig == SIGINT || sig == SIGTERM || sig == SIGHUP) out.stop = true;
  if (sig == SIGUSR2 || sig == SIGINT || sig == SIGTERM) out.unload = true;
}

}  // namespace

void BlockCommandSignals() {
  sigset_t set = CommandSet();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

PendingCommands TakeCommands(int timeout_ms) {
  PendingCommands out;
  const sigset_t set = CommandSet();
  timespec wait{timeout_ms / 1000, static_cast<long>(timeout_ms % 1000) * 1000000L};
  for (;;) {
    int sig = sigtimedwait(&set, nullptr, &wait);
    if (sig < 0) break;  // timeout, or interrupted: nothing more now
    Note(sig, out);
    wait = {0, 0};  // take whatever else is pending without waiting
  }
  return out;
}

}  // namespace utimport
