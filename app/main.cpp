// utimport: runs the one import whose number is the first argument, then
// ends by itself. See README.md.
#include <clocale>
#include <exception>
#include <string>
#include <vector>

#include "app/AppMessages.h"
#include "app/CommandLine.h"
#include "app/InfoOptions.h"
#include "app/MainWindow.h"
#include "app/Run.h"
#include "app/RunOutcome.h"
#include "db/DataModule.h"
#include "log/GlobalLog.h"
#include "platform/Application.h"
#include "platform/Environment.h"
#include "text/Format.h"

#ifdef _WIN32
#include <fcntl.h>
#include <stdlib.h>
#else
#include "platform/Commands.h"
#endif

namespace utimport {
namespace {

// The run, then its shell: the window adds the icon before the loop runs
// and removes it when it goes out of scope, before the process ends; the
// run's figures and summary are the last things it writes.
int RunApplication(CommandLine command_line, const Environment& env) {
  Application app;
  app.SetTitle(kAppTitle);
  DataModule dm;
  Run run(std::move(command_line), dm, env);
  MainWindow window(app, run);
  try {
    app.Run();
  } catch (const std::exception& e) {
    window.LogApplicationException(e);
  }
  run.WriteMetrics(window.ExitCode());
  run.WriteSummary(window.ExitCode());
  return window.ExitCode();
}

}  // namespace
}  // namespace utimport

int main(int argc, char** argv) {
  using namespace utimport;
  CommandLine command_line = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  switch (command_line.action) {
    case CommandLine::Action::kHelp:
      return PrintHelp();
    case CommandLine::Action::kVersion:
      return PrintVersion();
    case CommandLine::Action::kUsageError:
      return RefuseCommandLine(command_line.refusal);
    case CommandLine::Action::kRun:
      break;
  }
  // The run goes on and logs that no import is defined; whoever started it
  // also learns how it is started.
  if (!command_line.HasImportNumber()) WriteUsageToStandardError();
#ifdef _WIN32
  // The input file and import.log are read and written byte for byte, line
  // ends included; the C runtime would otherwise open them in text mode.
  _fmode = _O_BINARY;
#else
  // Before anything else, and before any thread exists: the command signals
  // are collected by the loop, never delivered asynchronously.
  BlockCommandSignals();
#endif
  // Regional settings (decimal separator, date order, separators) come from
  // the user's locale: on Linux through these two categories; on Windows the
  // system tells them, and these make the C runtime's formatting agree.
  // Everything else stays "C", so that system texts in messages stay plain
  // ASCII in the Windows-1251 log.
  std::setlocale(LC_NUMERIC, "");
  std::setlocale(LC_TIME, "");
#ifndef _WIN32
  // The Firebird client library converts a database's file name to the
  // character set of the process, which must be the file system's: UTF-8.
  // In "C" a Cyrillic path cannot be opened at all.
  std::setlocale(LC_CTYPE, "C.UTF-8");
#endif

  // The machine: its clock, its sleep, and where the program's files are;
  // without its own path the program has no settings, lock or log, and
  // says so on standard error.
  Environment env;
  try {
    env = Environment::Machine();
  } catch (const std::exception& e) {
    WriteLog(Format(kMsgApplicationError, std::string(e.what())));
    return ExitCodeFor(RunOutcome::kFailed);
  }
  // The event log, from here to the end of the process.
  const GlobalLogScope event_log(MakeProgramLog(env));
  try {
    return RunApplication(std::move(command_line), env);
  } catch (const std::exception& e) {
    // The application itself could not be set up (on Windows: its window,
    // when there is no desktop to make it on). Nothing has run.
    WriteLog(Format(kMsgApplicationError, std::string(e.what())));
    return ExitCodeFor(RunOutcome::kFailed);
  }
}
