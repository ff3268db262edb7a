#include "platform/IniFile.h"

#include "platform/ProfileRules.h"

namespace utimport {

std::string ReadProfileString(const std::string& path, const std::string& section, const std::string& key,
                              const std::string& default_value) {
  return FindProfileValue(path, section, key).value_or(default_value);
}

bool ProfileHasSection(const std::string& path, const std::string& section) {
  return FindProfileSection(path, section);
}

}  // namespace utimport
