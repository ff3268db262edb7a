// Fuzzes the settings reader (ReadProfileString, ReadProfileInteger and
// ParseProfileInteger) on any file content and any section and key names.
// Besides not crashing:
//  - a value fits the profile buffer and holds no line end;
//  - names match without regard to letter case;
//  - CR LF line ends read as LF ones;
//  - the integer reader is the string reader followed by the parser, and the
//    parser reads back every 32-bit number written in decimal or hex.
#include <fuzzer/FuzzedDataProvider.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "fuzz/MemoryFile.h"
#include "platform/IniFile.h"

using namespace utimport;

namespace {

// Letter case changed for ASCII letters only: the reader's own case rules
// for Windows-1251 letters are not what is tested here.
std::string SwappedCase(std::string text) {
  for (char& c : text) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 128 && std::isalpha(u)) c = static_cast<char>(std::isupper(u) ? std::tolower(u) : std::toupper(u));
  }
  return text;
}

std::string WithCrLf(const std::string& content) {
  std::string text;
  for (char c : content) {
    if (c == '\n') text += '\r';
    text += c;
  }
  return text;
}

void CheckNumbers(std::int32_t number) {
  FUZZ_CHECK(ParseProfileInteger(std::to_string(number)) == number);
  char hex[16];
  std::snprintf(hex, sizeof hex, "0x%X", static_cast<std::uint32_t>(number));
  FUZZ_CHECK(ParseProfileInteger(hex) == number);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static MemoryFile file;
  // A default that no file value can be: longer than any value read.
  static const std::string kMissing(kMaxProfileValueLength + 1, '#');
  FuzzedDataProvider input(data, size);
  CheckNumbers(input.ConsumeIntegral<std::int32_t>());
  const std::string section = input.ConsumeRandomLengthString(24);
  const std::string key = input.ConsumeRandomLengthString(24);
  const std::string content = input.ConsumeRemainingBytesAsString();

  file.Write(content);
  const std::string value = ReadProfileString(file.path(), section, key, kMissing);
  if (value != kMissing) {
    FUZZ_CHECK(value.size() <= kMaxProfileValueLength);
    FUZZ_CHECK(value.find('\n') == std::string::npos);
  }
  FUZZ_CHECK(ReadProfileString(file.path(), SwappedCase(section), SwappedCase(key), kMissing) == value);
  const std::int32_t integer = ReadProfileInteger(file.path(), section, key, -7);
  FUZZ_CHECK(integer == ParseProfileInteger(value == kMissing ? "" : value).value_or(-7));

  file.Write(WithCrLf(content));
  FUZZ_CHECK(ReadProfileString(file.path(), section, key, kMissing) == value);
  return 0;
}
