#include "app/InfoOptions.h"

#include <cstdio>

#include "app/ExitCodes.h"

#ifdef _WIN32
#include <windows.h>
#endif

#ifndef UT_VERSION
#error "UT_VERSION must give the program's version"
#endif

namespace utimport {

namespace {

// Plain ASCII, so that it reads the same in any terminal's encoding.
constexpr const char* kUsage =
    "Usage: utimport IMPORT_NUMBER\n"
    "       utimport --help | --version\n"
    "\n"
    "Runs the import IMPORT_NUMBER once and ends: reads its definition from\n"
    "tbExport and tbExportFields, reads the input file that the definition names,\n"
    "and applies every non-empty line in a transaction of its own.\n"
    "\n"
    "Imports: 1 subscribers, 2 organisation accounts, 3 localities,\n"
    "         4 blocked numbers, 5 zones and tariffs, 6 account activation.\n"
    "\n"
    "Files beside the executable:\n"
    "  import.ini     settings, section [DB]: DBFile (a path, or host[/port]:path),\n"
    "                 DBUser, DBPass, DBLang (WIN1251), Protocol (1: verbose log)\n"
    "  Logs/          event log, Logs/YYYY_MM_DD/HH_utimport.log, Windows-1251\n"
    "  import.log     rejected lines, exactly as read\n"
    "  import-N.lock  held while import N runs; a second run of N ends at once\n"
    "\n"
    "Exit codes:\n"
    "  0  every non-empty line was imported\n"
    "  1  the run went to the end of the file; some lines were rejected\n"
    "  2  the database connection could not be opened\n"
    "  3  the run failed as a whole (see the ERROR: entry, also on stderr)\n"
    "  4  a command stopped the run before the end of the file, or unloaded\n"
    "     the program before the run\n"
    "Codes 1 and 4 end with a summary line on stderr (lines taken, imported,\n"
    "rejected; where the rejected lines and their reasons are); 0 writes nothing.\n"
    "An entry that the event log cannot take goes to stderr instead.\n"
    "\n"
    "Signals: SIGUSR1 stop after the line in hand; SIGUSR2 unload (before the run\n"
    "starts: end without connecting); SIGINT, SIGTERM both; SIGHUP stop.\n";

// A program without a console (Windows) has no standard output unless the
// caller redirected it; then it writes to the console of the command that
// started it, when there is one.
void AttachToCallersConsole() {
#ifdef _WIN32
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  if ((out == nullptr || out == INVALID_HANDLE_VALUE) && AttachConsole(ATTACH_PARENT_PROCESS))
    std::freopen("CONOUT$", "w", stdout);
#endif
}

}  // namespace

const char* ProgramVersion() { return UT_VERSION; }

std::optional<int> AnswerInfoOption(const std::vector<std::string>& args) {
  if (args.empty()) return std::nullopt;
  const std::string& option = args[0];
  if (option != "--help" && option != "-h" && option != "--version") return std::nullopt;
  AttachToCallersConsole();
  if (option == "--version")
    std::printf("utimport %s\n", ProgramVersion());
  else
    std::fputs(kUsage, stdout);
  std::fflush(stdout);
  return kExitCompleted;
}

}  // namespace utimport
