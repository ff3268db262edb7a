#include "platform/FileNames.h"

namespace utimport {

namespace {

#ifdef _WIN32
constexpr char kSeparator = '\\';
#else
constexpr char kSeparator = '/';
#endif

}  // namespace

std::string ImportLockFileName(std::int32_t import_number) {
  return "import-" + std::to_string(import_number) + ".lock";
}

std::string ImportStateFileName(std::int32_t import_number) {
  return "import-" + std::to_string(import_number) + ".state";
}

std::string ImportStateFilePath(const std::string& exe_dir, std::int32_t import_number) {
  return exe_dir + kStateDirectoryName + kSeparator + ImportStateFileName(import_number);
}

std::string EventLogFilePattern(const std::string& exe_dir, const std::string& exe_name) {
  // "<dir>Logs/"YYYY"_"MM"_"DD"/"HH"_<name>.log"
  return "\"" + exe_dir + "Logs" + kSeparator + "\"YYYY\"_\"MM\"_\"DD\"" + kSeparator + "\"HH\"_" + exe_name + ".log\"";
}

}  // namespace utimport
