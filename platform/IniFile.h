// Profile (INI) file reader. On Windows it is the system's profile interface
// (GetPrivateProfileString); on Linux our own reader (ProfileRules.h) with
// the rules of that interface that import.ini relies on: sections and keys
// without regard to letter case, blanks around keys and values dropped, one
// pair of enclosing quotes removed, values of at most 2,047 characters, ';'
// lines as comments, CR LF or LF. A UTF-8 byte-order mark at the start is
// skipped; the system's reader does not know one, so on Windows a file that
// opens with it is read by our own reader as well.
// Values come as the file holds them: Windows-1251 text, or UTF-8 when an
// editor saved the file so.
// The file is read anew at every call and nothing is cached, so each value is
// the one the file holds at the moment it is asked for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace utimport {

// The profile interface hands values through a 2,048-byte buffer that keeps
// room for the closing NUL.
constexpr std::size_t kMaxProfileValueLength = 2047;

// The value of `key` in `section` of the file at `path`; `default_value` when
// the file, the section or the key is missing. Only the first section of a
// name is searched, and in it the first line of the key counts.
std::string ReadProfileString(const std::string& path, const std::string& section, const std::string& key,
                              const std::string& default_value = "");

// Whether the file at `path` has a section of that name (letter case aside).
bool ProfileHasSection(const std::string& path, const std::string& section);

// The same value read as an integer (ParseProfileInteger); `default_value`
// when it is missing or not an integer.
std::int32_t ReadProfileInteger(const std::string& path, const std::string& section, const std::string& key,
                                std::int32_t default_value = 0);

// Decimal text with an optional sign, or hexadecimal after 0x / 0X (at most
// 0xFFFFFFFF, taken as the 32-bit pattern, so 0xFFFFFFFF is -1). Anything
// else, an empty text or a decimal outside the 32-bit range gives nothing.
std::optional<std::int32_t> ParseProfileInteger(std::string_view text);

}  // namespace utimport
