// utimport: runs the one import whose number is the first argument, then
// ends by itself. See README.md.
#include <clocale>
#include <exception>
#include <string>
#include <vector>

#include "app/AppMessages.h"
#include "app/uUtImportMain.h"
#include "db/Settings.h"
#include "db/udm.h"
#include "platform/Application.h"
#include "platform/Commands.h"

int main(int argc, char** argv) {
  // Before anything else, and before any thread exists: the command signals
  // are collected by the loop, never delivered asynchronously.
  BlockCommandSignals();
  // Regional settings (decimal separator, date order, separators) come from
  // the user's locale; everything else stays "C", so that system texts in
  // messages stay plain ASCII in the Windows-1251 log.
  std::setlocale(LC_NUMERIC, "");
  std::setlocale(LC_TIME, "");

  Application app;
  app.ShowMainForm = false;
  app.Title = kAppTitle;
  Tdm dm;
  TfrmUtImport form(app, dm, std::vector<std::string>(argv + 1, argv + argc), SettingsFilePath());
  form.FormCreate();
  try {
    app.Run();
  } catch (const std::exception& e) {
    form.LogApplicationException(e);
  }
  form.FormDestroy();
  return form.ExitCode();
}
