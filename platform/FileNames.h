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

// The event log's hour files under the directory exe_dir (with its trailing
// separator), for FormatDateTime: Logs/YYYY_MM_DD/HH_<exe_name>.log, with
// backslashes on Windows. The directory and the name stand between double
// quotes, so that the formatter copies them as they are: letters such as
// "MM" or "SS" in a path must not turn into digits, nor the colon of a
// drive into a time separator.
std::string EventLogFilePattern(const std::string& exe_dir, const std::string& exe_name);

}  // namespace utimport
