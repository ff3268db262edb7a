#include "platform/Application.h"

#include <chrono>

#include "platform/Commands.h"

// The loop keeps everything it needs in the Application itself.
struct Application::Platform {};

Application::Application() : platform_(std::make_unique<Platform>()) {}

Application::~Application() = default;

void Application::SetTimer(int intervalMs, std::function<void()> onTimer) {
  intervalMs_ = intervalMs;
  onTimer_ = std::move(onTimer);
}

void Application::EnableTimer(bool enabled) { timerEnabled_ = enabled; }

void Application::Dispatch(bool stop, bool unload) {
  if (stop && onStop_) onStop_();
  if (unload && onUnload_) onUnload_();
}

void Application::ProcessMessages() {
  PendingCommands c = TakeCommands(0);
  Dispatch(c.stop, c.unload);
}

// A server has no window to hide.
void Application::Hide() {}

void Application::Run() {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point due = Clock::now() + std::chrono::milliseconds(intervalMs_);
  while (!terminated_) {
    int waitMs = 1000;
    if (timerEnabled_) {
      // Rounded up, so the loop never wakes just before the timer is due.
      auto left = std::chrono::ceil<std::chrono::milliseconds>(due - Clock::now()).count();
      waitMs = left > 0 ? static_cast<int>(left) : 0;
    }
    PendingCommands c = TakeCommands(waitMs);
    Dispatch(c.stop, c.unload);
    if (terminated_) break;
    if (timerEnabled_ && Clock::now() >= due && onTimer_) onTimer_();
  }
}
