// Application: the hidden application of the program: its message loop,
// its one-shot timer and the operator's commands. The loop waits for the
// timer or a command, hands commands to the handlers it was given, and
// ends when Terminate is called. ProcessMessages lets a long handler (the
// record loop) serve pending commands at a point of its choosing.
//
// On Linux the loop waits for the command signals (platform/Commands.h).
// On Windows it is the message loop of a hidden window that carries the
// timer and receives the notification-area icon's messages
// (platform/TrayIcon.h); the commands then come from the icon's menu, and
// OnStop / OnUnload are never called.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace utimport {

class Application {
 public:
  Application();
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // The caption of the application's window (Windows).
  void SetTitle(std::string title) { title_ = std::move(title); }

  // The timer: fires on_timer once interval after it is enabled (Windows) or
  // after Run starts (Linux), while enabled.
  void SetTimer(int interval_ms, std::function<void()> on_timer);
  void EnableTimer(bool enabled);

  // The operator's commands where they arrive as signals (Linux).
  void OnStop(std::function<void()> handler) { on_stop_ = std::move(handler); }
  void OnUnload(std::function<void()> handler) { on_unload_ = std::move(handler); }
  // A request from outside the program to close its window (Windows: the
  // system or another program sends WM_CLOSE). The handler decides; without
  // one the request is ignored, never obeyed behind the program's back.
  void OnCloseRequest(std::function<void()> handler) { on_close_request_ = std::move(handler); }

  void Run();
  // Asks the loop to end after the handler in progress returns.
  void Terminate() { terminated_ = true; }
  bool Terminated() const { return terminated_; }
  // Serves the commands that are pending now, then returns.
  void ProcessMessages();
  // Hides the application's window and with it any taskbar button. A
  // server (Linux) has no window: nothing to do there.
  void Hide();

  // What only the machine's own implementation knows (on Windows the
  // window, which the notification-area icon needs as well). Defined in
  // platform/<system>/.
  struct Platform;
  Platform& platform() { return *platform_; }

 private:
  void Dispatch(bool stop, bool unload);

  std::string title_;
  int interval_ms_ = 1000;
  bool timer_enabled_ = false;
  std::function<void()> on_timer_;
  std::function<void()> on_stop_;
  std::function<void()> on_unload_;
  std::function<void()> on_close_request_;
  bool terminated_ = false;
  std::unique_ptr<Platform> platform_;
};

}  // namespace utimport
