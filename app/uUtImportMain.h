// TfrmUtImport: the main form, never shown. It owns the run state and the
// notification-area icon with its menu, runs the one import of the process
// from its one-shot timer, and decides when the program may end. The
// operator's stop and unload commands arrive as its menu handlers: from the
// icon's menu on Windows, as signals on Linux.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/RunOutcome.h"
#include "importers/RunState.h"
#include "platform/TrayIcon.h"

class FileLock;

class Application;
class DataModule;

class TfrmUtImport {
 public:
  // args: the command-line arguments after the program name; iniPath: the
  // settings file.
  TfrmUtImport(Application& app, DataModule& dm, std::vector<std::string> args, std::string iniPath);
  ~TfrmUtImport();

  void FormCreate();
  void FormDestroy();
  // Returns whether the close is kept; refused while FCloseAllowed is clear.
  bool FormClose();
  void Close();
  void tmTimer();
  void nStopClick();
  void nExitClick();
  void HideToTray();
  // The icon for the life of the form; a failure to add it is logged and
  // the program goes on without it.
  void AddTrayIcon();
  void RemoveTrayIcon();

  RunOutcome RunImport();
  void LogApplicationException(const std::exception& error);

  RunState& State() { return state_; }
  int ExitCode() const { return ExitCodeFor(outcome_); }

 private:
  Application& app_;
  DataModule& dm_;
  std::vector<std::string> args_;
  std::string iniPath_;
  // Takes the lock of the import number of the command line, when it has
  // one; false when another run of that import holds it (logged).
  bool LockImportNumber();
  // The import itself, on an open connection.
  RunOutcome ImportOnConnection();

  RunState state_;
  TrayIcon trayIcon_;
  // Held from before the connection until the process ends.
  std::unique_ptr<FileLock> import_lock_;
  // Until the timer runs the import, an unload ends a run that never began.
  RunOutcome outcome_ = RunOutcome::kUnloadedBeforeRun;
};
