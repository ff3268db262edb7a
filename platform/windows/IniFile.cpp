#include "platform/IniFile.h"

#include <windows.h>

#include <vector>

// The system reads the file anew at every call; its rules for blanks,
// quotes, comments and letter case are the ones the settings file has
// always been written for.
std::string ReadProfileString(const std::string& path, const std::string& section,
                              const std::string& key, const std::string& defaultValue) {
  std::vector<char> buffer(kMaxProfileValueLength + 1);
  DWORD length = GetPrivateProfileStringA(section.c_str(), key.c_str(), defaultValue.c_str(),
                                          buffer.data(), static_cast<DWORD>(buffer.size()), path.c_str());
  return std::string(buffer.data(), length);
}
