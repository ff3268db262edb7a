// The options that only inform: --help (-h) prints how to use the program,
// --version its version. Either is answered before anything else happens:
// no settings are read, no database is touched, nothing is logged.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace utimport {

// The version of this build, as the package and `utimport --version` give it.
const char* ProgramVersion();

// When the first argument is --help, -h or --version: prints the answer to
// standard output and returns the exit code (0). Otherwise nothing.
std::optional<int> AnswerInfoOption(const std::vector<std::string>& args);

}  // namespace utimport
