#include "platform/IniFile.h"

#include <charconv>
#include <fstream>

#include "platform/Cp1251.h"
#include "platform/Trim.h"

namespace {

// The profile interface hands values through a 2,048-byte buffer that keeps
// room for the closing NUL.
constexpr std::size_t kMaxValueLength = 2047;

bool SameName(std::string_view a, std::string_view b) { return UpperCase(a) == UpperCase(b); }

// "[name]" gives the trimmed name; any other line gives nothing.
std::optional<std::string> SectionName(std::string_view line) {
  if (line.empty() || line.front() != '[') return std::nullopt;
  std::size_t close = line.rfind(']');
  if (close == std::string_view::npos) return std::nullopt;
  return Trim(line.substr(1, close - 1));
}

std::string Unquote(std::string value) {
  if (value.size() >= 2 && value.front() == value.back() &&
      (value.front() == '"' || value.front() == '\'')) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

std::optional<std::string> FindValue(std::istream& in, const std::string& section,
                                     const std::string& key) {
  bool inSection = false;
  bool sectionSeen = false;
  std::string raw;
  while (std::getline(in, raw)) {
    std::string line = Trim(raw);  // also drops the CR of a CR LF line end
    if (line.empty() || line.front() == ';') continue;
    if (auto name = SectionName(line)) {
      if (sectionSeen) return std::nullopt;  // only the first section of the name counts
      inSection = SameName(*name, section);
      sectionSeen = inSection;
      continue;
    }
    if (!inSection) continue;
    std::size_t eq = line.find('=');
    if (eq == std::string::npos || !SameName(Trim(line.substr(0, eq)), key)) continue;
    std::string value = Unquote(Trim(line.substr(eq + 1)));
    if (value.size() > kMaxValueLength) value.resize(kMaxValueLength);
    return value;
  }
  return std::nullopt;
}

template <typename T>
bool ParseWhole(std::string_view text, T& out, int base) {
  if (text.empty()) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out, base);
  return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

std::string ReadProfileString(const std::string& path, const std::string& section,
                              const std::string& key, const std::string& defaultValue) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return defaultValue;
  return FindValue(in, section, key).value_or(defaultValue);
}

std::int32_t ReadProfileInteger(const std::string& path, const std::string& section,
                                const std::string& key, std::int32_t defaultValue) {
  return ParseProfileInteger(ReadProfileString(path, section, key)).value_or(defaultValue);
}

std::optional<std::int32_t> ParseProfileInteger(std::string_view text) {
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    std::string_view digits = text.substr(2);
    std::uint32_t pattern = 0;
    if (!ParseWhole(digits, pattern, 16)) {  // no sign: from_chars refuses one for unsigned
      return std::nullopt;
    }
    return static_cast<std::int32_t>(pattern);
  }
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);  // from_chars knows only the minus sign
    if (!text.empty() && text.front() == '-') return std::nullopt;
  }
  std::int32_t value = 0;
  if (!ParseWhole(text, value, 10)) return std::nullopt;
  return value;
}
