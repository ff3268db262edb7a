#include "app/Settings.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/ConnectionMessages.h"
#include "platform/FileNames.h"
#include "platform/IniFile.h"
#include "platform/PathText.h"
#include "text/Format.h"

namespace utimport {

namespace {

constexpr const char* kSection = "DB";
constexpr const char* kDatabaseKey = "DBFile";

}  // namespace

std::string SettingsFilePath(const std::string& program_dir) { return program_dir + kSettingsFileName; }

std::string ReadIniString(const std::string& ini_path, const std::string& section, const std::string& key) {
  return ReadProfileString(ini_path, section, key, "");
}

std::int32_t ReadIniInteger(const std::string& ini_path, const std::string& section, const std::string& key) {
  return ReadProfileInteger(ini_path, section, key, 0);
}

std::optional<std::string> DescribeSettingsGap(const std::string& ini_path) {
  const std::string shown = PathForLog(ini_path);
  struct stat info {};
  if (stat(ini_path.c_str(), &info) != 0) {
    if (errno == ENOENT) return Format(kMsgSettingsMissing, shown);
    return Format(kMsgSettingsUnreadable, shown, std::string(std::strerror(errno)));
  }
  if (S_ISDIR(info.st_mode)) return Format(kMsgSettingsUnreadable, shown, std::string(std::strerror(EISDIR)));
  if (std::FILE* file = std::fopen(ini_path.c_str(), "rb")) {
    std::fclose(file);
  } else {
    return Format(kMsgSettingsUnreadable, shown, std::string(std::strerror(errno)));
  }
  if (!ProfileHasSection(ini_path, kSection)) return Format(kMsgSettingsNoSection, shown);
  if (ReadIniString(ini_path, kSection, kDatabaseKey).empty()) return Format(kMsgSettingsNoDatabase, shown);
  return std::nullopt;
}

}  // namespace utimport
