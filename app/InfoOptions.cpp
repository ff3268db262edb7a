#include "app/InfoOptions.h"

#include <cstdio>
#include <string>

#include "app/ExitCodes.h"
#include "importers/ImporterTable.h"

#ifdef _WIN32
#include <windows.h>
#endif

#ifndef UT_VERSION
#error "UT_VERSION must give the program's version"
#endif

namespace utimport {

namespace {

#ifdef _WIN32
bool IsMissing(HANDLE handle) { return handle == nullptr || handle == INVALID_HANDLE_VALUE; }
#endif

// Plain ASCII, so that it reads the same in any terminal's encoding (a
// Russian Windows console speaks code page 866, its files 1251): the menu's
// captions are named by their place and meaning, and spelt in Latin letters.
constexpr const char* kUsageBeforeImports =
    "Usage: utimport [OPTIONS] IMPORT_NUMBER\n"
    "       utimport --help | --version\n"
    "\n"
    "Runs the import IMPORT_NUMBER once and ends: reads its definition from\n"
    "tbExport and tbExportFields, reads the input file that the definition names,\n"
    "and applies every non-empty line in a transaction of its own.\n"
    "\n"
    "Options (before or after the number; a value also as --option=value):\n"
    "  --check               apply every line as a run would, in one transaction\n"
    "                        with a savepoint per line, and roll it all back: the\n"
    "                        database keeps nothing (generator values aside);\n"
    "                        rejected lines go to import.check.log\n"
    "  --max-rejected N      stop after the Nth rejected line, as a failed run\n"
    "                        (exit code 3)\n"
    "  --metrics-file PATH   at the end of every run, write its figures to PATH in\n"
    "                        the Prometheus text format (a directory: utimport_N.prom\n"
    "                        in it, as node_exporter's textfile collector reads them)\n"
    "  --commit-every N      commit the lines in groups of N, each line under a\n"
    "                        savepoint of its own (without it: a commit a line);\n"
    "                        others see a group's lines when it commits, and a run\n"
    "                        that dies loses the group in hand, never a committed one\n"
    "  --from-line L         skip the lines before line L, numbered as the log\n"
    "                        numbers them (non-empty lines only)\n"
    "  --resume              continue after the last line that State/import-N.state\n"
    "                        records for the same input file; another file starts\n"
    "                        at line 1, a file done imports nothing (exit code 0)\n"
    "Examples:\n"
    "  utimport --check 4 && utimport 4\n"
    "  utimport --max-rejected 100 --metrics-file /var/lib/prometheus/node-exporter 4\n"
    "  utimport --resume --commit-every 100 4     (what a scheduler runs)\n"
#ifndef _WIN32
    "On a terminal a run shows its progress on standard error.\n"
#endif
    "\n";
// After the list of imports.
constexpr const char* kUsageAfterImports =
    "\n"
    "Files beside the executable:\n"
    "  import.ini     settings, section [DB]: DBFile (a path, or host[/port]:path),\n"
    "                 DBUser, DBPass, DBLang (WIN1251), Protocol (1: verbose log)\n"
#ifdef _WIN32
    "  Logs\\          event log, Logs\\YYYY_MM_DD\\HH_utimport.exe.log, Windows-1251\n"
#else
    "  Logs/          event log, Logs/YYYY_MM_DD/HH_utimport.log, Windows-1251\n"
#endif
    "  import.log     rejected lines, exactly as read (a check: import.check.log)\n"
    "  import-N.lock  held while import N runs; a second run of N ends at once\n"
#ifdef _WIN32
    "  State\\        where runs with --commit-every, --from-line or --resume stand\n"
#else
    "  State/         where runs with --commit-every, --from-line or --resume stand\n"
#endif
    "\n"
    "Exit codes:\n"
    "  0  every non-empty line was imported\n"
    "  1  the run went to the end of the file; some lines were rejected\n"
    "  2  the database connection could not be opened\n"
    "  3  the run failed as a whole (see the ERROR: entry, also on stderr), or\n"
    "     reached the limit of --max-rejected\n"
    "  4  a command stopped the run before the end of the file, or unloaded\n"
    "     the program before the run\n"
    "Codes 1 and 4 end with a summary line on stderr (lines taken, imported,\n"
    "rejected; where the rejected lines and their reasons are); 0 writes nothing.\n"
    "A run that ends inside its file says how to go on (\"--from-line L\").\n"
    "An entry that the event log cannot take goes to stderr instead.\n"
    "\n"
#ifdef _WIN32
    "Commands: the program shows no window; its icon in the notification area\n"
    "opens a menu on the right mouse button:\n"
    "  first item, \"Ostanovit'\" (stop): stop after the line in hand.\n"
    "  second item, \"Vygruzit'\" (unload): before the run starts, end without\n"
    "    connecting; during a run, the run still goes to the end of the file.\n";
#else
    "Signals: SIGUSR1 stop after the line in hand; SIGUSR2 unload (before the run\n"
    "starts: end without connecting); SIGINT, SIGTERM both; SIGHUP stop.\n";
#endif

// "Imports: 1 subscribers, 2 organisation accounts, ..." from the importers'
// table, three a line.
std::string ImportList() {
  std::string list = "Imports: ";
  int on_line = 0;
  const auto importers = Importers();
  for (std::size_t i = 0; i < importers.size(); ++i) {
    if (on_line == 3) {
      list += "\n         ";
      on_line = 0;
    }
    list += std::to_string(importers[i].number) + " " + importers[i].subject;
    list += i + 1 < importers.size() ? (on_line == 2 ? "," : ", ") : ".\n";
    ++on_line;
  }
  return list;
}

std::string Usage() {
  std::string usage(kUsageBeforeImports);
  usage += ImportList();
  usage += kUsageAfterImports;
  return usage;
}

// A program without a console (Windows) has no standard output or error
// unless the caller redirected them; then it writes to the console of the
// command that started it, when there is one.
void AttachToCallersConsole() {
#ifdef _WIN32
  const bool no_output = IsMissing(GetStdHandle(STD_OUTPUT_HANDLE));
  const bool no_error = IsMissing(GetStdHandle(STD_ERROR_HANDLE));
  if ((no_output || no_error) && AttachConsole(ATTACH_PARENT_PROCESS)) {
    if (no_output) std::freopen("CONOUT$", "w", stdout);
    if (no_error) std::freopen("CONOUT$", "w", stderr);
  }
#endif
}

int Print(std::FILE* stream, const char* text) {
  AttachToCallersConsole();
  std::fputs(text, stream);
  std::fflush(stream);
  return kExitCompleted;
}

}  // namespace

const char* ProgramVersion() { return UT_VERSION; }

int PrintHelp() { return Print(stdout, Usage().c_str()); }

int PrintVersion() {
  const std::string version = std::string("utimport ") + ProgramVersion() + "\n";
  return Print(stdout, version.c_str());
}

int RefuseCommandLine(const std::string& refusal) {
  const std::string text = "utimport: " + refusal + "\n\n" + Usage();
  Print(stderr, text.c_str());
  return kExitRunFailed;
}

void WriteUsageToStandardError() { Print(stderr, Usage().c_str()); }

}  // namespace utimport
