// Fuzzes the reading of the input file the way the record loop does it:
// AtEnd, ReadLine, then Trim of the line. The input is the file's content;
// a few of its bytes may ask for a run of filler in front, so that long lines
// and the edges of the reader's 64 KiB chunks are reached from small inputs.
// Every line read is compared with a plain model of the reading rules.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "fuzz/MemoryFile.h"
#include "input/LineReader.h"
#include "text/Trim.h"

using namespace utimport;

namespace {

constexpr char kEndOfFileMark = 26;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::size_t kBuffer = LineReader::kLineBufferSize;
// The reader reads the file in chunks of this size (LineReader.cpp).
constexpr std::size_t kChunk = 64 * 1024;

struct ModelLine {
  std::string text;
  bool too_long;
  bool terminated;
};

// The rules of LineReader.h, read byte by byte: a UTF-8 byte order mark at
// the very start is not part of the first line; the file ends at its first
// byte 26; a line ends after a CR or an LF, or at the end; its text stops at
// its first NUL; the buffer holds the characters, the terminator and a NUL.
std::vector<ModelLine> Model(const std::string& content) {
  std::size_t end = content.find(kEndOfFileMark);
  if (end == std::string::npos) end = content.size();
  std::vector<ModelLine> lines;
  std::size_t pos = content.rfind(kByteOrderMark, 0) == 0 ? kByteOrderMark.size() : 0;
  while (pos < end) {
    const std::size_t start = pos;
    while (pos < end && content[pos] != '\r' && content[pos] != '\n') ++pos;
    const std::size_t characters = pos - start;
    const bool terminated = pos < end;
    if (terminated) ++pos;
    std::string text = content.substr(start, characters);
    text = text.substr(0, text.find('\0'));
    lines.push_back({text, characters + (terminated ? 1 : 0) + 1 > kBuffer, terminated});
  }
  return lines;
}

// A filler ends a little before the line buffer's size or a chunk's edge,
// so that the line it starts, or the chunk after it, crosses it. A chunk's
// worth of filler costs a hundred small inputs, so it comes seldom.
std::string Content(FuzzedDataProvider& input) {
  std::string filler;
  if (input.ConsumeIntegralInRange<int>(0, 3) == 0) {
    const std::size_t edge = input.ConsumeIntegralInRange<int>(0, 7) == 0 ? kChunk : kBuffer;
    filler.assign(edge - input.ConsumeIntegralInRange<std::size_t>(0, 64), input.ConsumeBool() ? 'x' : ' ');
  }
  return filler + input.ConsumeRemainingBytesAsString();
}

void CheckTaken(const std::string& text) {
  const std::string taken = Trim(text);
  FUZZ_CHECK(text.find(taken) != std::string::npos);
  if (taken.empty()) return;
  FUZZ_CHECK(static_cast<unsigned char>(taken.front()) > 32);
  FUZZ_CHECK(static_cast<unsigned char>(taken.back()) > 32);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static MemoryFile file;
  FuzzedDataProvider input(data, size);
  const std::string content = Content(input);
  file.Write(content);

  const std::vector<ModelLine> expected = Model(content);
  LineReader reader(file.path());
  std::size_t count = 0;
  while (!reader.AtEnd()) {
    const LineReader::Line line = reader.ReadLine();
    FUZZ_CHECK(count < expected.size());
    FUZZ_CHECK(line.text == expected[count].text);
    FUZZ_CHECK(line.too_long == expected[count].too_long);
    // What the record loop takes on: no NUL, no terminator, no end mark,
    // and a line it does not reject fits the buffer with its terminator.
    FUZZ_CHECK(line.text.find_first_of(std::string("\0\r\n\x1a", 4)) == std::string::npos);
    const std::size_t room = expected[count].terminated ? 2 : 1;
    FUZZ_CHECK(line.too_long || line.text.size() + room <= kBuffer);
    CheckTaken(line.text);
    ++count;
  }
  FUZZ_CHECK(count == expected.size());
  // At the end the end stays, and a further read gives an empty line.
  FUZZ_CHECK(reader.AtEnd());
  const LineReader::Line after = reader.ReadLine();
  FUZZ_CHECK(after.text.empty() && !after.too_long);
  return 0;
}
