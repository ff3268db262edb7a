// TfrmUtImport: the main form, never shown. It owns the run state, runs the
// one import of the process from its one-shot timer, and decides when the
// program may end. The operator's stop and unload commands arrive as its
// menu handlers.
#pragma once

#include <string>
#include <vector>

#include "importers/RunState.h"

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
  int exitCode_ = 0;
};
