// A file's bytes, read whole, for tests that judge what a program wrote.
// Header only: the tests of platform/, text/ and log/ use it too, without
// the rest of the test support.
#pragma once

#include <fstream>
#include <iterator>
#include <string>

namespace utimport {

// "" when the file is missing or cannot be read.
inline std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace utimport
