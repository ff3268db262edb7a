// Profile (INI) file reader with the rules of the Windows profile interface
// that import.ini relies on: sections and keys without regard to letter case,
// blanks around keys and values dropped, one pair of enclosing quotes removed,
// values of at most 2,047 characters, ';' lines as comments, CR LF or LF.
// The file is read anew at every call and nothing is cached, so each value is
// the one the file holds at the moment it is asked for.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The value of `key` in `section` of the file at `path`; `defaultValue` when
// the file, the section or the key is missing. Only the first section of a
// name is searched, and in it the first line of the key counts.
std::string ReadProfileString(const std::string& path, const std::string& section,
                              const std::string& key, const std::string& defaultValue = "");

// The same value read as an integer (ParseProfileInteger); `defaultValue`
// when it is missing or not an integer.
std::int32_t ReadProfileInteger(const std::string& path, const std::string& section,
                                const std::string& key, std::int32_t defaultValue = 0);

// Decimal text with an optional sign, or hexadecimal after 0x / 0X (at most
// 0xFFFFFFFF, taken as the 32-bit pattern, so 0xFFFFFFFF is -1). Anything
// else, an empty text or a decimal outside the 32-bit range gives nothing.
std::optional<std::int32_t> ParseProfileInteger(std::string_view text);
