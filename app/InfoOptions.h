// The options that only inform: --help (-h) prints how to use the program,
// --version its version. Either is answered before anything else happens:
// no settings are read, no database is touched, nothing is logged. So is a
// command line that cannot be understood, on standard error.
#pragma once

#include <string>

namespace utimport {

// The version of this build, as the package and `utimport --version` give it.
const char* ProgramVersion();

// --help: the usage on standard output. Returns the exit code (0).
int PrintHelp();
// --version: the version on standard output. Returns the exit code (0).
int PrintVersion();

// A command line that cannot be understood (an option that is not known, an
// option without its value): says why on standard error, followed by the
// usage. Returns the exit code of a failed run (3).
int RefuseCommandLine(const std::string& refusal);

// The usage on standard error, for a command line that names no import.
void WriteUsageToStandardError();

}  // namespace utimport
