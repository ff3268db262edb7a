#include "platform/ProfileRules.h"

#include <fstream>
#include <string_view>

#include "platform/IniFile.h"
#include "text/Cp1251.h"
#include "text/Trim.h"

namespace utimport {

namespace {

constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

bool SameName(std::string_view a, std::string_view b) { return UpperCase(a) == UpperCase(b); }

// "[name]" gives the trimmed name; any other line gives nothing.
std::optional<std::string> SectionName(std::string_view line) {
  if (line.empty() || line.front() != '[') return std::nullopt;
  std::size_t close = line.rfind(']');
  if (close == std::string_view::npos) return std::nullopt;
  return Trim(line.substr(1, close - 1));
}

std::string Unquote(std::string value) {
  if (value.size() >= 2 && value.front() == value.back() && (value.front() == '"' || value.front() == '\'')) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

// A UTF-8 byte-order mark, which editors may put at the start of the file,
// belongs to no line.
void SkipByteOrderMark(std::istream& in) {
  char mark[kUtf8ByteOrderMark.size()] = {};
  if (in.read(mark, sizeof mark) && std::string_view(mark, sizeof mark) == kUtf8ByteOrderMark) return;
  in.clear();
  in.seekg(0);
}

std::optional<std::string> FindValue(std::istream& in, const std::string& section, const std::string& key) {
  bool in_section = false;
  bool section_seen = false;
  std::string raw;
  SkipByteOrderMark(in);
  while (std::getline(in, raw)) {
    std::string line = Trim(raw);  // also drops the CR of a CR LF line end
    if (line.empty() || line.front() == ';') continue;
    if (auto name = SectionName(line)) {
      if (section_seen) return std::nullopt;  // only the first section of the name counts
      in_section = SameName(*name, section);
      section_seen = in_section;
      continue;
    }
    if (!in_section) continue;
    std::size_t eq = line.find('=');
    if (eq == std::string::npos || !SameName(Trim(line.substr(0, eq)), key)) continue;
    std::string value = Unquote(Trim(line.substr(eq + 1)));
    if (value.size() > kMaxProfileValueLength) value.resize(kMaxProfileValueLength);
    return value;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> FindProfileValue(const std::string& path, const std::string& section,
                                            const std::string& key) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return FindValue(in, section, key);
}

bool FindProfileSection(const std::string& path, const std::string& section) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  SkipByteOrderMark(in);
  std::string raw;
  while (std::getline(in, raw)) {
    const std::string line = Trim(raw);
    if (line.empty() || line.front() == ';') continue;
    if (auto name = SectionName(line); name && SameName(*name, section)) return true;
  }
  return false;
}

bool OpensWithUtf8ByteOrderMark(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  char mark[kUtf8ByteOrderMark.size()] = {};
  return in.read(mark, sizeof mark) && std::string_view(mark, sizeof mark) == kUtf8ByteOrderMark;
}

}  // namespace utimport
