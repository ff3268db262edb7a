#include "platform/IniFile.h"

#include <windows.h>

#include <cstring>
#include <vector>

#include "platform/ProfileRules.h"

namespace utimport {

// The system reads the file anew at every call; its rules for blanks,
// quotes, comments and letter case are the ones the settings file has
// always been written for. A file that opens with a UTF-8 byte-order mark
// is read by our own code with the same rules (ProfileRules.h): the system
// would lose the section on its first line.
std::string ReadProfileString(const std::string& path, const std::string& section, const std::string& key,
                              const std::string& default_value) {
  if (OpensWithUtf8ByteOrderMark(path)) return FindProfileValue(path, section, key).value_or(default_value);
  std::vector<char> buffer(kMaxProfileValueLength + 1);
  DWORD length = GetPrivateProfileStringA(section.c_str(), key.c_str(), default_value.c_str(), buffer.data(),
                                          static_cast<DWORD>(buffer.size()), path.c_str());
  return std::string(buffer.data(), length);
}

bool ProfileHasSection(const std::string& path, const std::string& section) {
  if (OpensWithUtf8ByteOrderMark(path)) return FindProfileSection(path, section);
  // The names come NUL-separated, closed by a second NUL.
  std::vector<char> names(32 * 1024);
  const DWORD length = GetPrivateProfileSectionNamesA(names.data(), static_cast<DWORD>(names.size()), path.c_str());
  for (const char* name = names.data(); name < names.data() + length && *name; name += std::strlen(name) + 1)
    if (lstrcmpiA(name, section.c_str()) == 0) return true;
  return false;
}

}  // namespace utimport
