// CaseName: the names the cases of a parameterised test go by in the test
// output and in ctest. A case is known by what it is about, never by its
// index or a dump of its bytes, so a failing case can be found and rerun by
// name, and the names stay the same from one build to the next.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <ostream>
#include <string>
#include <string_view>

namespace utimport {

// `text` as a test name, which GoogleTest allows letters, digits and
// underscores only: those stay as they are; an apostrophe goes; any other
// run of characters ends a word and the next letter is written upper-case,
// so that a case described in words keeps them readable ("stored 1, line 0:
// the line's status" gives "Stored1Line0TheLinesStatus").
inline std::string TestNameOf(std::string_view text) {
  std::string name;
  bool word_start = true;
  for (const char c : text) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 0x80 && (std::isalnum(byte) || c == '_')) {
      name += word_start ? static_cast<char>(std::toupper(byte)) : c;
      word_start = false;
    } else if (c != '\'') {
      word_start = true;
    }
  }
  return name;
}

// `text` spelled out as a test name, for cases that are known by the text
// they give: letters, digits and underscores stay, every other character
// becomes its word, so that texts differing by a sign or a blank keep
// different names ("+42" gives "Plus42", " 12" gives "Blank12", "" gives
// "Empty").
inline std::string SpelledName(std::string_view text) {
  if (text.empty()) return "Empty";
  std::string name;
  for (const char c : text) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 0x80 && (std::isalnum(byte) || c == '_')) {
      name += c;
      continue;
    }
    switch (c) {
      case '+':
        name += "Plus";
        break;
      case '-':
        name += "Minus";
        break;
      case ' ':
        name += "Blank";
        break;
      case '\t':
        name += "Tab";
        break;
      case '.':
        name += "Dot";
        break;
      case ',':
        name += "Comma";
        break;
      case ';':
        name += "Semicolon";
        break;
      case '$':
        name += "Dollar";
        break;
      case '\'':
        name += "Apostrophe";
        break;
      case '"':
        name += "Quote";
        break;
      default: {
        char hex[8];
        std::snprintf(hex, sizeof hex, "X%02X", byte);
        name += hex;
      }
    }
  }
  return name;
}

// A case of a table, in GoogleTest's messages ("where GetParam() = ...")
// and wherever a test streams one, shows as its name instead of a dump of
// its bytes. GoogleTest looks for a printer in the namespace of the case's
// type only, which for a table in a test file is the file's unnamed
// namespace: the file brings this one there with
// `using utimport::operator<<;`.
template <typename Case>
requires requires(const Case& c) { std::string(c.name); }
std::ostream& operator<<(std::ostream& os, const Case& c) { return os << c.name; }

// The name generator of INSTANTIATE_TEST_SUITE_P for cases with a `name`
// field, which may be a name already or a description in words.
struct CaseName {
  template <typename Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    return TestNameOf(info.param.name);
  }
};

}  // namespace utimport
