#include "tests/support/Polling.h"

#include <signal.h>

#include <stdexcept>
#include <thread>

#include "tests/support/FileText.h"

namespace utimport {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::chrono::milliseconds kPollEvery{20};

}  // namespace

void WaitUntil(const std::function<bool()>& done, const std::string& what, std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  while (!done()) {
    if (Clock::now() > deadline) throw std::runtime_error("gave up waiting until " + what);
    std::this_thread::sleep_for(kPollEvery);
  }
}

void WaitForLog(const InstalledCopy& copy, const std::string& utf8_text) {
  WaitUntil([&] { return copy.LogUtf8().find(utf8_text) != std::string::npos; },
            "the event log holds \"" + utf8_text + "\"");
}

char ProcessState(pid_t pid) {
  const std::string stat = FileText("/proc/" + std::to_string(pid) + "/stat");
  const size_t close = stat.rfind(')');
  if (close == std::string::npos || close + 2 >= stat.size()) return '?';
  return stat[close + 2];
}

void StopWhen(pid_t pid, const std::function<bool()>& wanted, const std::string& what) {
  WaitUntil(
      [&] {
        if (kill(pid, SIGSTOP) != 0) throw std::runtime_error("the program is gone");
        WaitUntil(
            [pid] {
              const char state = ProcessState(pid);
              if (state == 'Z' || state == '?') throw std::runtime_error("the program ended");
              return state == 'T';
            },
            "the program stops");
        if (wanted()) return true;
        kill(pid, SIGCONT);
        return false;
      },
      what);
}

}  // namespace utimport
