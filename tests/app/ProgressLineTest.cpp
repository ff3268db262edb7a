// The progress line of a run started at a terminal: lines taken and the
// share of the file, the rate, the rejected lines and the time left, redrawn
// in place and cleared at the end; never a byte of it where standard error
// is not a terminal (cron, systemd, a pipe).
#include "app/ProgressLine.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>
#include <chrono>
#include <string>
#include <vector>

#include "tests/support/BlockedNumbersSetup.h"
#include "tests/support/ProcessRun.h"
#include "text/Cp1251.h"

extern char** environ;

namespace utimport {

namespace {

constexpr const char* kClearLine = "\r\x1b[K";

TEST(ProgressText, SaysHowFarTheRunIsAndHowLongItNeedsYet) {
  struct Case {
    LoopProgress progress;
    double seconds;
    const char* text;
  };
  const Case cases[] = {
      {{1000, 3, 250, 1000}, 4.0, "Строк: 1000 (25% файла), 250 строк/с, отклонено: 3, осталось: 0:12"},
      {{10, 0, 0, 1000}, 2.0, "Строк: 10 (0% файла), 5 строк/с, отклонено: 0, осталось: неизвестно"},
      {{5, 5, 1000, 1000}, 1.0, "Строк: 5 (100% файла), 5 строк/с, отклонено: 5, осталось: 0:00"},
      {{7200, 0, 1, 2}, 3600.5, "Строк: 7200 (50% файла), 2 строк/с, отклонено: 0, осталось: 1:00:01"},
      // An empty file, or one that grew while it was read, is not more than whole.
      {{0, 0, 0, 0}, 0.5, "Строк: 0 (100% файла), 0 строк/с, отклонено: 0, осталось: неизвестно"},
      {{3, 0, 900, 800}, 1.0, "Строк: 3 (100% файла), 3 строк/с, отклонено: 0, осталось: 0:00"},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8(ProgressText(c.progress, c.seconds)), c.text);
}

struct PtyRun {
  int exit_code = -1;
  std::string terminal;  // all that the program wrote to its terminal
};

// Runs argv with its standard output and error on a pseudo-terminal, as a
// person's shell would, in dir, and collects what the terminal received.
PtyRun RunAtATerminal(const std::vector<std::string>& argv, const std::string& dir) {
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  if (pid < 0) throw std::runtime_error(std::string("forkpty: ") + strerror(errno));
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    setenv("LC_ALL", "C.UTF-8", 1);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execve(args[0], args.data(), environ);
    _exit(127);
  }
  PtyRun run;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
  char buffer[4096];
  for (;;) {
    pollfd fd{master, POLLIN, 0};
    if (poll(&fd, 1, 1000) > 0) {
      const ssize_t got = read(master, buffer, sizeof buffer);
      if (got <= 0) break;  // the program and its terminal are gone (EIO)
      run.terminal.append(buffer, static_cast<std::size_t>(got));
    }
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      break;
    }
  }
  int status = 0;
  waitpid(pid, &status, 0);
  close(master);
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// Twelve lines, one of them rejected, with a pause of 150 ms after each
// imported one: about two seconds, long enough for several drawings.
std::string TwelveLines() {
  std::string lines;
  for (int i = 1; i <= 12; ++i) lines += (i == 6 ? std::string() : "555000" + std::to_string(10 + i)) + ";1\r\n";
  return lines;
}

class ProgressLineProcessTest : public ::testing::Test {
 protected:
  ProgressLineProcessTest() : setup(TwelveLines(), "b", 150) {}

  BlockedNumbersSetup setup;
  InstalledCopy& copy = setup.copy;
};

TEST_F(ProgressLineProcessTest, TerminalSeesTheRunMoveAndTheLineClearedAtTheEnd) {
  const PtyRun run = RunAtATerminal({copy.executable(), "4"}, copy.dir());
  EXPECT_EQ(run.exit_code, 1) << run.terminal;
  const std::string drawing = std::string(kClearLine) + "Строк: ";
  std::size_t drawings = 0;
  for (std::size_t at = run.terminal.find(drawing); at != std::string::npos; at = run.terminal.find(drawing, at + 1))
    ++drawings;
  EXPECT_GE(drawings, 2u) << run.terminal;
  EXPECT_LE(drawings, 12u) << "at most a few drawings a second: " << run.terminal;
  EXPECT_NE(run.terminal.find(", отклонено: 1, осталось: "), std::string::npos) << run.terminal;
  // Cleared after the last drawing, before the summary line of a run with a
  // rejected line, which stands alone on its line.
  const std::size_t last = run.terminal.rfind(drawing);
  const std::size_t summary = run.terminal.find("Итог: взято строк 12, импортировано 11, отклонено 1");
  ASSERT_NE(summary, std::string::npos) << run.terminal;
  EXPECT_LT(last, summary);
  EXPECT_EQ(run.terminal.substr(summary - std::string(kClearLine).size(), std::string(kClearLine).size()), kClearLine);
}

TEST_F(ProgressLineProcessTest, NoTerminalNoProgress) {
  RunOptions options;
  options.env = {"LC_ALL=C.UTF-8"};
  const RunResult r = copy.Run({"4"}, options);
  EXPECT_EQ(r.exit_code, 1);
  // The summary line alone, as before there was a progress line.
  EXPECT_TRUE(r.errors.starts_with("Итог: взято строк 12, импортировано 11, отклонено 1")) << r.errors;
  EXPECT_EQ(r.errors.find('\r'), std::string::npos);
  EXPECT_EQ(r.errors.find('\x1b'), std::string::npos);
  EXPECT_EQ(std::count(r.errors.begin(), r.errors.end(), '\n'), 1);
  EXPECT_EQ(r.output, "");
}

}  // namespace

}  // namespace utimport
