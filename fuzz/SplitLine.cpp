// Fuzzes SplitLine and QuoteSQLString. Two kinds of input, chosen by the
// first byte:
//  - a raw line with a divider: whatever the line, every value must be
//    trimmed, and its quoted form ready to stand between single quotes (no
//    lone single quote) and read back as the value;
//  - a list of values written back as a line, all in double quotes or all
//    plain: splitting that line must give back exactly the values, trimmed.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>
#include <vector>

#include "db/SqlText.h"
#include "fuzz/FuzzCheck.h"
#include "input/LineSplitter.h"
#include "text/Trim.h"

using namespace utimport;

namespace {

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

// The value a quoted form stands for: each pair of single quotes made one.
std::string Unquoted(const std::string& quoted) {
  std::string value;
  for (std::size_t i = 0; i < quoted.size(); ++i) {
    value += quoted[i];
    if (quoted[i] == '\'') ++i;
  }
  return value;
}

void CheckField(const std::string& field) {
  FUZZ_CHECK(field.empty() || (!IsBlank(field.front()) && !IsBlank(field.back())));
  const std::string quoted = QuoteSQLString(field, false);
  FUZZ_CHECK(QuotesDoubled(quoted));
  FUZZ_CHECK(Unquoted(quoted) == field);
}

void CheckRawLine(FuzzedDataProvider& input) {
  const char divider = input.ConsumeIntegral<char>();
  const std::string line = input.ConsumeRemainingBytesAsString();
  std::vector<std::string> fields{"left over from before"};
  SplitLine(line, divider, fields);
  for (const std::string& field : fields) CheckField(field);
  // The splitter takes codes 1..32 for blanks; a NUL never reaches it.
  if (Trim(line).empty() && line.find('\0') == std::string::npos) FUZZ_CHECK(fields.empty());
}

// A value in double quotes: its own double quotes doubled.
std::string DoubleQuoted(const std::string& value) {
  std::string text = "\"";
  for (char c : value) {
    text += c;
    if (c == '"') text += '"';
  }
  return text + "\"";
}

// Plain values cannot hold a double quote or the divider. A NUL never
// reaches SplitLine (the reader cuts a line at its first NUL), and the
// splitter does not take it for a blank, so plain values leave it out.
std::string PlainValue(std::string value, char divider) {
  std::erase_if(value, [divider](char c) { return c == '"' || c == divider || c == '\0'; });
  return value;
}

// A line written from values must split into exactly those values,
// trimmed. Plain values need a divider that is no blank (a run of blank
// dividers counts as one) and lose a blank last value (nothing follows the
// last divider then).
void CheckRoundTrip(FuzzedDataProvider& input) {
  const bool quoted = input.ConsumeBool();
  char divider = input.ConsumeIntegral<char>();
  if (divider == '"' || divider == '\0' || (!quoted && IsBlank(divider))) divider = ';';
  std::vector<std::string> values;
  std::string line;
  while (input.remaining_bytes() > 0 && values.size() < 64) {
    std::string value = input.ConsumeRandomLengthString(64);
    if (!quoted) value = PlainValue(value, divider);
    if (!values.empty()) line += divider;
    line += quoted ? DoubleQuoted(value) : value;
    values.push_back(value);
  }
  if (!quoted && !values.empty() && Trim(values.back()).empty()) values.pop_back();
  std::vector<std::string> fields;
  SplitLine(line, divider, fields);
  FUZZ_CHECK(fields.size() == values.size());
  for (std::size_t i = 0; i < fields.size(); ++i) {
    FUZZ_CHECK(fields[i] == Trim(values[i]));
    CheckField(fields[i]);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  if (input.ConsumeBool()) {
    CheckRoundTrip(input);
  } else {
    CheckRawLine(input);
  }
  return 0;
}
