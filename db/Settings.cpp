#include "db/Settings.h"

#include "platform/ExePath.h"
#include "platform/IniFile.h"

std::string SettingsFilePath() { return ExecutableDir() + "import.ini"; }

std::string ReadIniString(const std::string& iniPath, const std::string& section, const std::string& key) {
  return ReadProfileString(iniPath, section, key, "");
}

std::int32_t ReadIniInteger(const std::string& iniPath, const std::string& section, const std::string& key) {
  return ReadProfileInteger(iniPath, section, key, 0);
}
