// Windows-1251 text. Every string inside the program is Windows-1251 bytes;
// source files are UTF-8, so message texts go through Win1251() once, when
// their constant is initialised. Case mapping covers Latin and Cyrillic.
#pragma once

#include <string>
#include <string_view>

namespace utimport {

// UTF-8 to Windows-1251. A character that Windows-1251 lacks becomes '?'.
std::string Win1251(std::string_view utf8);

// Windows-1251 to UTF-8, for showing text to a person (the demo, test output).
std::string Utf8(std::string_view cp1251);

// A line of outside text read as UTF-8 for a program that speaks
// Windows-1251. Well-formed UTF-8 holding at least one multi-byte sequence
// is converted when every character has a Windows-1251 form (kConverted),
// else names its first character without one (kUnmappable). Anything else,
// plain ASCII included, is kNotUtf8: the text is taken as Windows-1251 as it
// stands. Overlong forms, surrogates and code points past U+10FFFF are not
// well-formed; real Windows-1251 Cyrillic text practically never is.
struct Utf8Reading {
  enum class Kind { kNotUtf8, kConverted, kUnmappable };
  Kind kind = Kind::kNotUtf8;
  std::string text;         // kConverted: the Windows-1251 text
  char32_t unmappable = 0;  // kUnmappable: the first character lacking a form
};
Utf8Reading ReadUtf8(std::string_view text);

// U+XXXX (at least four hexadecimal digits), as characters are named.
std::string CodePointName(char32_t cp);

char UpperChar(char c);
char LowerChar(char c);
std::string UpperCase(std::string_view text);
std::string LowerCase(std::string_view text);

}  // namespace utimport
