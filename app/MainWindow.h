// MainWindow: the program's main window, never shown. It owns the run state
// and the notification-area icon with its menu, runs the one import of the
// process from its one-shot start timer, and decides when the program may
// end. The operator's stop and unload commands arrive as its handlers
// OnStop and OnUnload: from the icon's menu on Windows, as signals on Linux.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/RunOutcome.h"
#include "importers/RunState.h"
#include "platform/TrayIcon.h"

namespace utimport {

class FileLock;

class Application;
class DataModule;

class MainWindow {
 public:
  // Adds the icon, takes the operator's commands and requests to close,
  // and enables the start timer. command_line: the arguments, read;
  // ini_path: the settings file.
  MainWindow(Application& app, DataModule& dm, CommandLine command_line, std::string ini_path);
  // Removes the icon.
  ~MainWindow();
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  // Whether the program may end now; while close_allowed is clear it may
  // not, and the program is hidden instead.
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

  RunOutcome RunImport();
  void LogApplicationException(const std::exception& error);

  RunState& State() { return state_; }
  int ExitCode() const { return ExitCodeFor(outcome_); }
  // Once the program is about to end: the summary of a run that ends with
  // exit code 1 or 4 to standard error (see RunSummary).
  void WriteRunSummary() const;
  // Once the program is about to end, with --metrics-file: the run's
  // figures (see RunMetrics). A file that cannot be written is said in the
  // log and on standard error; the exit code stays the run's.
  void WriteRunMetrics() const;

 private:
  Application& app_;
  DataModule& dm_;
  CommandLine command_line_;
  std::string ini_path_;
  // When the process began, for the run's figures.
  std::chrono::system_clock::time_point started_at_ = std::chrono::system_clock::now();
  std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
  // Takes the lock of the import number of the command line, when it has
  // one; false when another run of that import holds it (logged).
  bool LockImportNumber();
  // The import itself, on an open connection.
  RunOutcome ImportOnConnection();

  RunState state_;
  TrayIcon tray_icon_;
  // Held from before the connection until the process ends.
  std::unique_ptr<FileLock> import_lock_;
  // Until the timer runs the import, an unload ends a run that never began.
  RunOutcome outcome_ = RunOutcome::kUnloadedBeforeRun;
};

}  // namespace utimport
