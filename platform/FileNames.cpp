#include "platform/FileNames.h"

namespace utimport {

std::string ImportLockFileName(std::int32_t import_number) {
  return "import-" + std::to_string(import_number) + ".lock";
}

std::string EventLogFilePattern(const std::string& exe_dir, const std::string& exe_name) {
#ifdef _WIN32
  const char separator = '\\';
#else
  const char separator = '/';
#endif
  // "<dir>Logs/"YYYY"_"MM"_"DD"/"HH"_<name>.log"
  return "\"" + exe_dir + "Logs" + separator + "\"YYYY\"_\"MM\"_\"DD\"" + separator + "\"HH\"_" + exe_name +
         ".log\"";
}

}  // namespace utimport
