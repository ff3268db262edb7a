// Windows-1251 text. Every string inside the program is Windows-1251 bytes;
// source files are UTF-8, so message texts go through Win1251() once, when
// their constant is initialised. Case mapping covers Latin and Cyrillic.
#pragma once

#include <string>
#include <string_view>

// UTF-8 to Windows-1251. A character that Windows-1251 lacks becomes '?'.
std::string Win1251(std::string_view utf8);

// Windows-1251 to UTF-8, for showing text to a person (the demo, test output).
std::string Utf8(std::string_view cp1251);

char UpperChar(char c);
char LowerChar(char c);
std::string UpperCase(std::string_view text);
std::string LowerCase(std::string_view text);
