#include "app/uUtImportMain.h"

#include "app/AppMessages.h"
#include "app/ExitCodes.h"
#include "db/Connection.h"
#include "db/udm.h"
#include "input/ImportDefinition.h"
#include "input/RecordLoop.h"
#include "log/uLog.h"
#include "platform/Application.h"
#include "platform/Format.h"

namespace {
constexpr int kStartDelayMs = 1000;
}

// The menu pm: nStop, the separator N2, nExit; both commands are enabled
// at all times.
TfrmUtImport::TfrmUtImport(Application& app, Tdm& dm, std::vector<std::string> args, std::string iniPath)
    : app_(app),
      dm_(dm),
      args_(std::move(args)),
      iniPath_(std::move(iniPath)),
      trayIcon_(app, kAppTitle,
                {{kCaptionStop, [this] { nStopClick(); }},
                 {kTrayMenuSeparator, nullptr},
                 {kCaptionExit, [this] { nExitClick(); }}}) {}

void TfrmUtImport::FormCreate() {
  AddTrayIcon();
  // On Linux the icon and its menu are the command signals, collected by
  // the application's loop and handed to the two menu handlers.
  app_.OnStop([this] { nStopClick(); });
  app_.OnUnload([this] { nExitClick(); });
  state_.FCloseAllowed = false;
  // A request to close from outside (the system, another program) goes the
  // way of every close: refused, and the program hidden, until the run is
  // over or the operator unloads it.
  app_.OnCloseRequest([this] { Close(); });
  app_.SetTimer(kStartDelayMs, [this] { tmTimer(); });
  app_.EnableTimer(true);
  state_.FVerbose = 0;
}

void TfrmUtImport::FormDestroy() { RemoveTrayIcon(); }

void TfrmUtImport::AddTrayIcon() {
  if (auto failure = trayIcon_.Add()) WriteLog(kMsgTrayIconCreateFailed + *failure);
}

void TfrmUtImport::RemoveTrayIcon() { trayIcon_.Remove(); }

bool TfrmUtImport::FormClose() {
  if (!state_.FCloseAllowed) {
    HideToTray();
    return false;
  }
  return true;
}

void TfrmUtImport::Close() {
  if (FormClose()) app_.Terminate();
}

// The program never shows a window; this keeps it so when something asks to
// close or minimise it while it may not end yet.
void TfrmUtImport::HideToTray() { app_.Hide(); }

void TfrmUtImport::tmTimer() {
  app_.EnableTimer(false);
  try {
    RunImport();
  } catch (const std::exception& e) {
    state_.FCloseAllowed = true;
    Close();
    LogApplicationException(e);
    return;
  }
  state_.FCloseAllowed = true;
  Close();
}

void TfrmUtImport::nStopClick() { state_.FStopped = true; }

void TfrmUtImport::nExitClick() {
  state_.FCloseAllowed = true;
  Close();
}

void TfrmUtImport::RunImport() {
  if (!ConnectDatabase(dm_, iniPath_, state_.FVerbose)) {
    exitCode_ = kExitConnectionFailed;
    return;
  }
  try {
    if (LoadImportDefinition(state_, dm_, args_)) {
      if (state_.FVerbose == 1) WriteLog(Format(kMsgImportStarted, state_.FImportName));
      state_.FLineNumber = 0;
      state_.FErrorCount = 0;
      ProcessFile(state_, dm_, [this] { app_.ProcessMessages(); });
      if (state_.FVerbose == 1)
        WriteLog(Format(kMsgImportFinished, state_.FImportName, state_.FLineNumber, state_.FErrorCount));
    } else {
      exitCode_ = kExitRunFailed;
    }
  } catch (...) {
    DisconnectDatabase(dm_, state_.FVerbose);
    throw;
  }
  DisconnectDatabase(dm_, state_.FVerbose);
}

void TfrmUtImport::LogApplicationException(const std::exception& error) {
  WriteLog(Format(kMsgApplicationError, std::string(error.what())));
  exitCode_ = kExitRunFailed;
}
