#include "db/SqlText.h"

#include "text/Trim.h"

namespace utimport {

std::string QuoteSQLString(const std::string& text, bool trim) {
  const std::string source = trim ? Trim(text) : text;
  std::string result;
  result.reserve(source.size() + 8);
  for (char c : source) {
    result += c;
    if (c == '\'') result += '\'';
  }
  return result;
}

}  // namespace utimport
