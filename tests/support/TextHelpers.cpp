#include "tests/support/TextHelpers.h"

#include <sstream>
#include <stdexcept>

namespace utimport {

namespace {

// "HH:NN:SS " with any separator: the start of an entry in a log file.
bool StartsEntry(const std::string& line) {
  auto digit = [&](size_t i) { return line[i] >= '0' && line[i] <= '9'; };
  return line.size() >= 9 && digit(0) && digit(1) && digit(3) && digit(4) && digit(6) && digit(7) && line[8] == ' ';
}

}  // namespace

std::string QuotedSqlString(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    quoted += c;
    if (c == '\'') quoted += '\'';
  }
  return quoted + "'";
}

std::string Trimmed(const std::string& line) {
  const char* blanks = " \t\r";
  size_t first = line.find_first_not_of(blanks);
  if (first == std::string::npos) return "";
  return line.substr(first, line.find_last_not_of(blanks) - first + 1);
}

std::string CompactLines(const std::string& text) {
  std::istringstream in(text);
  std::string line, compact;
  while (std::getline(in, line)) {
    line = Trimmed(line);
    if (line.empty()) continue;
    if (!compact.empty()) compact += '\n';
    compact += line;
  }
  return compact;
}

Entries Messages(const std::string& utf8_log) {
  Entries entries;
  size_t start = 0;
  while (start < utf8_log.size()) {
    size_t end = utf8_log.find("\r\n", start);
    if (end == std::string::npos) end = utf8_log.size();
    const std::string line = utf8_log.substr(start, end - start);
    if (StartsEntry(line)) {
      entries.push_back(line.substr(9));
    } else if (!entries.empty()) {
      entries.back() += "\r\n" + line;
    } else {
      throw std::runtime_error("the log does not start with an entry: " + utf8_log);
    }
    start = end + 2;
  }
  return entries;
}

}  // namespace utimport
