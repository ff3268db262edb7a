// Application: the hidden application of the program: its message loop,
// its one-shot timer and the operator's commands. The loop waits for the
// timer or a command, hands commands to the handlers it was given, and
// ends when Terminate is called. ProcessMessages lets a long handler (the
// record loop) serve pending commands at a point of its choosing.
#pragma once

#include <chrono>
#include <functional>
#include <string>

class Application {
 public:
  std::string Title;
  bool ShowMainForm = true;

  // The timer: fires onTimer once interval after Run starts, while enabled.
  void SetTimer(int intervalMs, std::function<void()> onTimer);
  void EnableTimer(bool enabled) { timerEnabled_ = enabled; }

  void OnStop(std::function<void()> handler) { onStop_ = std::move(handler); }
  void OnUnload(std::function<void()> handler) { onUnload_ = std::move(handler); }

  void Run();
  // Asks the loop to end after the handler in progress returns.
  void Terminate() { terminated_ = true; }
  bool Terminated() const { return terminated_; }
  // Serves the commands that are pending now, then returns.
  void ProcessMessages();

 private:
  void Dispatch(bool stop, bool unload);

  int intervalMs_ = 1000;
  bool timerEnabled_ = false;
  std::function<void()> onTimer_;
  std::function<void()> onStop_;
  std::function<void()> onUnload_;
  bool terminated_ = false;
};
