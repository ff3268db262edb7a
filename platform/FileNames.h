// FileNames: the name of every file the program reads or writes beside its
// executable, in one place, so that the code, the package (which makes some
// of them for its account beforehand) and the manual cannot drift apart.
#pragma once

#include <cstdint>
#include <string>

namespace utimport {

// The settings.
inline constexpr const char* kSettingsFileName = "import.ini";
// The rejected lines of a run, and of a check (--check).
inline constexpr const char* kRejectedLinesFileName = "import.log";
inline constexpr const char* kCheckRejectedLinesFileName = "import.check.log";

// The lock of one import number: "import-4.lock".
std::string ImportLockFileName(std::int32_t import_number);

// Where a run keeps its place in its input file, for --resume: a directory
// of its own beside the executable, since the file is replaced by renaming
// a new one into its place, which needs a directory that the account may
// write; in it one file per import number: "import-4.state".
inline constexpr const char* kStateDirectoryName = "State";
std::string ImportStateFileName(std::int32_t import_number);

// The state file of an import under the directory exe_dir (with its
// trailing separator): State/import-4.state, with a backslash on Windows.
std::string ImportStateFilePath(const std::string& exe_dir, std::int32_t import_number);

// The event log's hour files under the directory exe_dir (with its trailing
// separator), for FormatDateTime: Logs/YYYY_MM_DD/HH_<exe_name>.log, with
// backslashes on Windows. The directory and the name stand between double
// quotes, so that the formatter copies them as they are: letters such as
// "MM" or "SS" in a path must not turn into digits, nor the colon of a
// drive into a time separator.
std::string EventLogFilePattern(const std::string& exe_dir, const std::string& exe_name);

}  // namespace utimport
