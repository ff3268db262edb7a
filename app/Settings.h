// The settings file import.ini beside the executable, section [DB]. Each
// value is read from the file when it is asked for; nothing is cached.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace utimport {

// The full path of import.ini in the program's directory (with its
// trailing separator).
std::string SettingsFilePath(const std::string& program_dir);

// Empty when the file, the section or the key is missing.
std::string ReadIniString(const std::string& ini_path, const std::string& section, const std::string& key);
// 0 when missing or not an integer (decimal, or hexadecimal with 0x).
std::int32_t ReadIniInteger(const std::string& ini_path, const std::string& section, const std::string& key);

// What in the settings leaves the connection without a database, when
// something does: the file missing or unreadable, without section [DB], or
// without DBFile. A Windows-1251 text naming the file, the reason of the
// connection failure's entry; nothing when the settings name a database.
std::optional<std::string> DescribeSettingsGap(const std::string& ini_path);

}  // namespace utimport
