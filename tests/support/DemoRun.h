// The demo's files for tests that run the six imports as the demo does, and
// a picture of a whole database to compare runs by.
#pragma once

#include <string>

#include "tests/support/ProcessRun.h"
#include "tests/support/TestDatabase.h"

namespace utimport {

// The demo's definitions (demo.sql), its starting data (before.sql) and
// its six input files, written into dir by the demo's own script
// (scripts/demo_inputs.sh), the definitions reading their files from dir.
void WriteDemo(const std::string& dir);

// The order in which the demo runs its imports.
inline constexpr const char* kDemoImports[] = {"4", "1", "2", "3", "5", "6"};

// Every row of every table of the schema, each table's rows sorted, under a
// line that names the table. Generators are not tables and are not in it.
std::string DatabaseContents(const TestDatabase& db);

// The regional settings that the demo's rates and dates are written in.
RunOptions RussianRegionalSettings();

}  // namespace utimport
