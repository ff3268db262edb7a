#include "app/ProgressLine.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/StandardError.h"
#include "text/Cp1251.h"
#include "text/Format.h"

namespace utimport {

namespace {

// Often enough to see it move, seldom enough to cost nothing.
constexpr auto kRedrawEvery = std::chrono::milliseconds(250);

// Lines taken, share of the file, lines per second, rejected, time left:
// short enough for one line of an 80-column terminal, or the clearing
// would leave the wrapped part standing.
const std::string kProgressTemplate = Win1251("Строк: %d (%d%% файла), %d строк/с, отклонено: %d, осталось: %s");
const std::string kTimeUnknown = Win1251("неизвестно");

// 0 to 59 as two digits.
std::string TwoDigits(std::int64_t value) {
  const char digits[] = {static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10), '\0'};
  return digits;
}

// H:MM:SS, or M:SS under an hour.
std::string Duration(std::int64_t seconds) {
  const std::int64_t hours = seconds / 3600;
  const std::int64_t minutes = seconds / 60 % 60;
  if (hours == 0) return Format("%d:%s", minutes, TwoDigits(seconds % 60));
  return Format("%d:%s:%s", hours, TwoDigits(minutes), TwoDigits(seconds % 60));
}

}  // namespace

std::string ProgressText(const LoopProgress& progress, double seconds) {
  const std::uint64_t total = progress.bytes_total;
  const std::uint64_t read = std::min(progress.bytes_read, total);
  const std::int64_t percent = total == 0 ? 100 : static_cast<std::int64_t>(read * 100 / total);
  const std::int64_t rate = seconds > 0 ? std::llround(progress.lines_taken / seconds) : 0;
  std::string left = kTimeUnknown;
  if (read > 0 && seconds > 0)
    left = Duration(std::llround(seconds * static_cast<double>(total - read) / static_cast<double>(read)));
  return Format(kProgressTemplate, progress.lines_taken, percent, rate, progress.lines_rejected, left);
}

ProgressLine::~ProgressLine() { ClearStandardErrorStatus(); }

void ProgressLine::Update(const LoopProgress& progress, Clock::time_point now) {
  if (now - last_draw_ < kRedrawEvery) return;
  last_draw_ = now;
  WriteStandardErrorStatus(ProgressText(progress, std::chrono::duration<double>(now - start_).count()));
}

}  // namespace utimport
