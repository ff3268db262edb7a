#include "app/uUtImportMain.h"

#include "app/AppMessages.h"
#include "db/Connection.h"
#include "db/DataModule.h"
#include "input/ImportDefinition.h"
#include "input/RecordLoop.h"
#include "log/GlobalLog.h"
#include "platform/Application.h"
#include "platform/ExePath.h"
#include "platform/FileLock.h"
#include "platform/Format.h"
#include "platform/IniFile.h"
#include "platform/PathText.h"

namespace {
constexpr int kStartDelayMs = 1000;
}

// The menu pm: nStop, the separator N2, nExit; both commands are enabled
// at all times.
TfrmUtImport::TfrmUtImport(Application& app, DataModule& dm, std::vector<std::string> args, std::string iniPath)
    : app_(app),
      dm_(dm),
      args_(std::move(args)),
      iniPath_(std::move(iniPath)),
      trayIcon_(app, kAppTitle,
                {{kCaptionStop, [this] { nStopClick(); }},
                 {kTrayMenuSeparator, nullptr},
                 {kCaptionExit, [this] { nExitClick(); }}}) {}

TfrmUtImport::~TfrmUtImport() = default;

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
    outcome_ = RunImport();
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

bool TfrmUtImport::LockImportNumber() {
  const std::int32_t number = args_.empty() ? 0 : ParseProfileInteger(args_[0]).value_or(0);
  if (number == 0) return true;  // the definition's check reports it
  const std::string path = ExecutableDir() + Format(kImportLockFile, number);
  import_lock_ = std::make_unique<FileLock>(path);
  switch (import_lock_->GetState()) {
    case FileLock::State::kTaken:
      return true;
    case FileLock::State::kHeldElsewhere: {
      const std::int64_t holder = import_lock_->HolderId();
      WriteLog(Format(kMsgImportLocked, number, PathForLog(path),
                      holder != 0 ? Format(kMsgLockHolder, holder) : std::string()));
      return false;
    }
    case FileLock::State::kUnavailable:
      // A directory that the account may not write to: the run goes on as
      // it always could there, unguarded, and the log says so.
      WriteLog(Format(kMsgLockUnavailable, number, PathForLog(path), import_lock_->Reason()));
      return true;
  }
  return true;
}

RunOutcome TfrmUtImport::RunImport() {
  if (!LockImportNumber()) return RunOutcome::kFailed;
  if (!ConnectDatabase(dm_, iniPath_, state_.FVerbose)) return RunOutcome::kConnectionFailed;
  RunOutcome outcome;
  try {
    outcome = ImportOnConnection();
  } catch (...) {
    DisconnectDatabase(dm_, state_.FVerbose);
    throw;
  }
  DisconnectDatabase(dm_, state_.FVerbose);
  return outcome;
}

RunOutcome TfrmUtImport::ImportOnConnection() {
  if (!LoadImportDefinition(state_, dm_, args_)) return RunOutcome::kFailed;
  if (state_.FVerbose == 1) WriteLog(Format(kMsgImportStarted, state_.FImportName));
  state_.FLineNumber = 0;
  state_.FErrorCount = 0;
  const LoopEnd end = ProcessFile(state_, dm_, [this] { app_.ProcessMessages(); });
  if (end == LoopEnd::kStopped) WriteLog(Format(kMsgStoppedByCommand, state_.FLineNumber));
  if (state_.FVerbose == 1)
    WriteLog(Format(kMsgImportFinished, state_.FImportName, state_.FLineNumber, state_.FErrorCount));
  if (end == LoopEnd::kStopped) return RunOutcome::kStopped;
  return state_.FErrorCount > 0 ? RunOutcome::kLinesRejected : RunOutcome::kCompleted;
}

void TfrmUtImport::LogApplicationException(const std::exception& error) {
  WriteLog(Format(kMsgApplicationError, std::string(error.what())));
  outcome_ = RunOutcome::kFailed;
}
