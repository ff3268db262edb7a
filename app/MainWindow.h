// MainWindow: the program's main window, never shown: the shell of the one
// run of the process (Run). It owns the notification-area icon with its
// menu, starts the run from its one-shot start timer, hands the operator's
// stop command to the run, and decides when the program may end. The
// operator's stop and unload commands arrive as its handlers OnStop and
// OnUnload: from the icon's menu on Windows, as signals on Linux.
#pragma once

#include <exception>

#include "app/RunOutcome.h"
#include "platform/TrayIcon.h"

namespace utimport {

class Application;
class Run;

class MainWindow {
 public:
  // Adds the icon, takes the operator's commands and requests to close,
  // and enables the start timer.
  MainWindow(Application& app, Run& run);
  // Removes the icon.
  ~MainWindow();
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  // Whether the program may end now; until the run is over (or the
  // operator unloads the program) it may not, and the program is hidden
  // instead.
  bool CloseAllowedNow();
  void Close();
  // The start timer: runs the import, then ends the program.
  void OnStartTimer();
  // The stop command: the run ends after the line in hand.
  void OnStop();
  // The unload command: the program ends, after the run when one is in
  // hand.
  void OnUnload();
  void HideToTray();
  // The icon for the life of the window; a failure to add it is logged and
  // the program goes on without it.
  void AddTrayIcon();
  void RemoveTrayIcon();

  void LogApplicationException(const std::exception& error);

  int ExitCode() const { return ExitCodeFor(outcome_); }

 private:
  Application& app_;
  Run& run_;
  TrayIcon tray_icon_;
  bool close_allowed_ = false;
  // Until the timer runs the import, an unload ends a run that never began.
  RunOutcome outcome_ = RunOutcome::kUnloadedBeforeRun;
};

}  // namespace utimport
