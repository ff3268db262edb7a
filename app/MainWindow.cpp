#include "app/MainWindow.h"

#include "app/AppMessages.h"
#include "app/Run.h"
#include "log/GlobalLog.h"
#include "platform/Application.h"
#include "text/Format.h"

namespace utimport {

namespace {
constexpr int kStartDelayMs = 1000;
}

// The menu: stop, a separator, unload; both commands are enabled at all
// times.
MainWindow::MainWindow(Application& app, Run& run)
    : app_(app),
      run_(run),
      tray_icon_(app, kAppTitle,
                 {
                     {kCaptionStop, [this] { OnStop(); }},
                     {kTrayMenuSeparator, nullptr},
                     {kCaptionUnload, [this] { OnUnload(); }},
                 }) {
  AddTrayIcon();
  // On Linux the icon and its menu are the command signals, collected by
  // the application's loop and handed to the two menu handlers.
  app_.OnStop([this] { OnStop(); });
  app_.OnUnload([this] { OnUnload(); });
  // A request to close from outside (the system, another program) goes the
  // way of every close: refused, and the program hidden, until the run is
  // over or the operator unloads it.
  app_.OnCloseRequest([this] { Close(); });
  app_.SetTimer(kStartDelayMs, [this] { OnStartTimer(); });
  app_.EnableTimer(true);
}

MainWindow::~MainWindow() { RemoveTrayIcon(); }

void MainWindow::AddTrayIcon() {
  if (auto failure = tray_icon_.Add()) WriteLog(kMsgTrayIconCreateFailed + *failure);
}

void MainWindow::RemoveTrayIcon() { tray_icon_.Remove(); }

bool MainWindow::CloseAllowedNow() {
  if (!close_allowed_) {
    HideToTray();
    return false;
  }
  return true;
}

void MainWindow::Close() {
  if (CloseAllowedNow()) app_.Terminate();
}

// The program never shows a window; this keeps it so when something asks to
// close or minimise it while it may not end yet.
void MainWindow::HideToTray() { app_.Hide(); }

void MainWindow::OnStartTimer() {
  app_.EnableTimer(false);
  try {
    outcome_ = run_.Execute([this] { app_.ProcessMessages(); });
  } catch (const std::exception& e) {
    close_allowed_ = true;
    Close();
    LogApplicationException(e);
    return;
  }
  close_allowed_ = true;
  Close();
}

void MainWindow::OnStop() { run_.RequestStop(); }

void MainWindow::OnUnload() {
  close_allowed_ = true;
  Close();
}

void MainWindow::LogApplicationException(const std::exception& error) {
  WriteLog(Format(kMsgApplicationError, std::string(error.what())));
  outcome_ = RunOutcome::kFailed;
}

}  // namespace utimport
