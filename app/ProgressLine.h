// ProgressLine: what a person who started a long run at a terminal sees
// while it goes: the lines taken, how far into the file the run is, its
// rate, the lines rejected so far and the time left, on one line of
// standard error that is redrawn at most a few times a second and cleared
// when the run ends. The program makes one only when standard error is a
// terminal: cron, systemd and pipes get exactly what they got before.
#pragma once

#include <chrono>
#include <string>

#include "input/RecordLoop.h"

namespace utimport {

class ProgressLine {
 public:
  using Clock = std::chrono::steady_clock;

  explicit ProgressLine(Clock::time_point start = Clock::now()) : start_(start), last_draw_(start) {}
  // Clears the line.
  ~ProgressLine();
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // After every counted line: draws when the last drawing is old enough.
  void Update(const LoopProgress& progress, Clock::time_point now = Clock::now());

 private:
  Clock::time_point start_;
  Clock::time_point last_draw_;
};

// The text of the line (Windows-1251), after `seconds` of reading: lines
// taken and the share of the file's bytes, lines per second, rejected lines,
// and the time left at the rate so far (unknown until a byte is read).
std::string ProgressText(const LoopProgress& progress, double seconds);

}  // namespace utimport
