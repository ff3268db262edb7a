// Loading the import definition: the import number from the command line
// and its row of tbExport, checked and read into an ImportDefinition.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "importers/ImportDefinition.h"

namespace utimport {

class DataModule;

// The definition, read in full, whose input file exists; nothing otherwise.
// Never raises: every failure is logged as an "ERROR:" entry. args are the
// command-line arguments after the program name.
std::optional<ImportDefinition> LoadImportDefinition(DataModule& dm, const std::vector<std::string>& args);

}  // namespace utimport
