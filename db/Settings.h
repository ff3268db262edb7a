// The settings file import.ini beside the executable, section [DB]. Each
// value is read from the file when it is asked for; nothing is cached.
#pragma once

#include <cstdint>
#include <string>

// The full path of import.ini beside the executable.
std::string SettingsFilePath();

// Empty when the file, the section or the key is missing.
std::string ReadIniString(const std::string& iniPath, const std::string& section, const std::string& key);
// 0 when missing or not an integer (decimal, or hexadecimal with 0x).
std::int32_t ReadIniInteger(const std::string& iniPath, const std::string& section, const std::string& key);
