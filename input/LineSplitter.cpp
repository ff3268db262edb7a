#include "input/LineSplitter.h"

#include "text/Trim.h"

namespace utimport {

namespace {

constexpr char kQuote = '"';

// Codes 1..32. A divider that is itself blank (tab, blank) is passed over
// with them, so a run of such dividers separates like one and an empty value
// can only be written as "".
bool IsBlank(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return u >= 1 && u <= 32;
}

void SkipBlanks(const std::string& line, std::size_t& pos) {
  while (pos < line.size() && IsBlank(line[pos])) ++pos;
}

// The quote rule, starting just after an opening quote and reading up to
// `end`: a pair of quotes stands for one, the first quote not followed by
// another closes the value. `pos` ends just after the closing quote. A value
// left unclosed at `end` keeps what it has gathered.
std::string ReadQuoted(const std::string& line, std::size_t& pos, std::size_t end) {
  std::string value;
  while (pos < end) {
    char c = line[pos++];
    if (c != kQuote) {
      value += c;
    } else if (pos < end && line[pos] == kQuote) {
      value += kQuote;
      ++pos;
    } else {
      break;
    }
  }
  return value;
}

// A plain value is read by the quote rule as if it stood in quotes: the
// raw text up to the divider, with a quote after it as the closing one. So a
// lone quote inside ends the value and the rest up to the divider is dropped,
// while a quote at the very end pairs with the added one and stays.
std::string ReadPlain(const std::string& line, std::size_t& pos, char divider) {
  std::size_t end = line.find(divider, pos);
  if (end == std::string::npos) end = line.size();
  std::string raw = line.substr(pos, end - pos) + kQuote;
  std::size_t raw_pos = 0;
  pos = end;
  return ReadQuoted(raw, raw_pos, raw.size());
}

}  // namespace

void SplitLine(const std::string& line, char divider, std::vector<std::string>& fields) {
  fields.clear();
  std::size_t pos = 0;
  SkipBlanks(line, pos);
  while (pos < line.size()) {
    std::string value;
    if (line[pos] == kQuote) {
      ++pos;
      value = ReadQuoted(line, pos, line.size());
    } else {
      value = ReadPlain(line, pos, divider);
    }
    fields.push_back(Trim(value));
    SkipBlanks(line, pos);
    if (pos < line.size() && line[pos] == divider) {
      ++pos;
      SkipBlanks(line, pos);
    }
  }
}

}  // namespace utimport
