#include <chrono>
#include <thread>

#include "platform/Clock.h"

namespace utimport {

void SleepMilliseconds(std::int32_t milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace utimport
