#include "platform/IniFile.h"

#include <charconv>

namespace utimport {

namespace {

template <typename T>
bool ParseWhole(std::string_view text, T& out, int base) {
  if (text.empty()) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out, base);
  return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

std::int32_t ReadProfileInteger(const std::string& path, const std::string& section, const std::string& key,
                                std::int32_t default_value) {
  return ParseProfileInteger(ReadProfileString(path, section, key)).value_or(default_value);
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

}  // namespace utimport
