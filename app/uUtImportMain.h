// TfrmUtImport: the main form, never shown. It owns the run state and the
// notification-area icon with its menu, runs the one import of the process
// from its one-shot timer, and decides when the program may end. The
// operator's stop and unload commands arrive as its menu handlers: from the
// icon's menu on Windows, as signals on Linux.
#pragma once

#include <string>
#include <vector>

#include "importers/RunState.h"
#include "platform/TrayIcon.h"

class Application;
class Tdm;

class TfrmUtImport {
 public:
  // args: the command-line arguments after the program name; iniPath: the
  // settings file.
  TfrmUtImport(Application& app, Tdm& dm, std::vector<std::string> args, std::string iniPath);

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

  void RunImport();
  void LogApplicationException(const std::exception& error);

  RunState& State() { return state_; }
  int ExitCode() const { return exitCode_; }

 private:
  Application& app_;
  Tdm& dm_;
  std::vector<std::string> args_;
  std::string iniPath_;
  RunState state_;
  TrayIcon trayIcon_;
  int exitCode_ = 0;
};
