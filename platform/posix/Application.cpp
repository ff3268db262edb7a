#include "platform/Application.h"

#include <chrono>

#include "platform/Commands.h"

namespace utimport {

// The loop keeps everything it needs in the Application itself.
struct Application::Platform {};

Application::Application() : platform_(std::make_unique<Platform>()) {}

Application::~Application() = default;

void Application::SetTimer(int interval_ms, std::function<void()> on_timer) {
  interval_ms_ = interval_ms;
  on_timer_ = std::move(on_timer);
}

void Application::EnableTimer(bool enabled) { timer_enabled_ = enabled; }

void Application::Dispatch(bool stop, bool unload) {
  if (stop && on_stop_) on_stop_();
  if (unload && on_unload_) on_unload_();
}

void Application::ProcessMessages() {
  PendingCommands c = TakeCommands(0);
  Dispatch(c.stop, c.unload);
}

// A server has no window to hide.
void Application::Hide() {}

void Application::Run() {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point due = Clock::now() + std::chrono::milliseconds(interval_ms_);
  while (!terminated_) {
    int wait_ms = 1000;
    if (timer_enabled_) {
      // Rounded up, so the loop never wakes just before the timer is due.
      auto left = std::chrono::ceil<std::chrono::milliseconds>(due - Clock::now()).count();
      wait_ms = left > 0 ? static_cast<int>(left) : 0;
    }
    PendingCommands c = TakeCommands(wait_ms);
    Dispatch(c.stop, c.unload);
    if (terminated_) break;
    if (timer_enabled_ && Clock::now() >= due && on_timer_) on_timer_();
  }
}

}  // namespace utimport
