// Loading the import definition: the import number from the command line
// and its row of tbExport, checked and copied into the run state.
#pragma once

#include <string>
#include <vector>

namespace utimport {

struct RunState;
class DataModule;

// True when the definition was read in full and its input file exists.
// Never raises: every failure is logged as an "ERROR:" entry. args are the
// command-line arguments after the program name.
bool LoadImportDefinition(RunState& state, DataModule& dm, const std::vector<std::string>& args);

}  // namespace utimport
