#include "db/Settings.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "db/DbMessages.h"
#include "platform/ExePath.h"
#include "platform/Format.h"
#include "platform/IniFile.h"
#include "platform/PathText.h"

namespace {

constexpr const char* kSection = "DB";
constexpr const char* kDatabaseKey = "DBFile";

}  // namespace

std::string SettingsFilePath() { return ExecutableDir() + "import.ini"; }

std::string ReadIniString(const std::string& iniPath, const std::string& section, const std::string& key) {
  return ReadProfileString(iniPath, section, key, "");
}

std::int32_t ReadIniInteger(const std::string& iniPath, const std::string& section, const std::string& key) {
  return ReadProfileInteger(iniPath, section, key, 0);
}

std::optional<std::string> DescribeSettingsGap(const std::string& iniPath) {
  const std::string shown = PathForLog(iniPath);
  struct stat info {};
  if (stat(iniPath.c_str(), &info) != 0) {
    if (errno == ENOENT) return Format(kMsgSettingsMissing, shown);
    return Format(kMsgSettingsUnreadable, shown, std::string(std::strerror(errno)));
  }
  if (S_ISDIR(info.st_mode)) return Format(kMsgSettingsUnreadable, shown, std::string(std::strerror(EISDIR)));
  if (std::FILE* file = std::fopen(iniPath.c_str(), "rb")) {
    std::fclose(file);
  } else {
    return Format(kMsgSettingsUnreadable, shown, std::string(std::strerror(errno)));
  }
  if (!ProfileHasSection(iniPath, kSection)) return Format(kMsgSettingsNoSection, shown);
  if (ReadIniString(iniPath, kSection, kDatabaseKey).empty()) return Format(kMsgSettingsNoDatabase, shown);
  return std::nullopt;
}
