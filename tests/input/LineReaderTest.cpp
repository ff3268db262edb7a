#include "input/LineReader.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Error.h"
#include "tests/support/TempDir.h"

namespace utimport {

namespace {

using namespace std::string_literals;

struct ReadLineResult {
  std::string text;
  bool too_long;
  bool operator==(const ReadLineResult&) const = default;
};

std::ostream& operator<<(std::ostream& os, const ReadLineResult& r) {
  return os << "{" << r.text.size() << " chars \"" << r.text.substr(0, 20) << "\""
            << (r.too_long ? ", too long}" : "}");
}

class LineReaderTest : public ::testing::Test {
 protected:
  std::string Write(const std::string& bytes) {
    std::string path = dir_ / "input.txt";
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  // The record loop's way of reading: test the end, then read a line.
  std::vector<ReadLineResult> ReadAll(const std::string& bytes) {
    LineReader reader(Write(bytes));
    std::vector<ReadLineResult> lines;
    while (!reader.AtEnd()) {
      LineReader::Line line = reader.ReadLine();
      lines.push_back({line.text, line.too_long});
    }
    return lines;
  }

  TempDir dir_{"ut-lines"};
};

struct ByteCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> lines;
};

TEST_F(LineReaderTest, SplitsAtCrOrLfAndStopsAtCtrlZ) {
  const ByteCase cases[] = {
      {"CR", "a\rb\rc", {"a", "b", "c"}},
      {"LF", "a\nb\n", {"a", "b"}},
      {"CR LF gives an empty line after each", "a\r\nb\r\n", {"a", "", "b", ""}},
      {"LF CR is two ends as well", "a\n\rb", {"a", "", "b"}},
      {"empty lines", "\n\nx", {"", "", "x"}},
      {"byte 26 between lines",
       "a\nb\n\x1A"
       "c\nd\n",
       {"a", "b"}},
      {"byte 26 inside a line",
       "ab\x1A"
       "cd\nx\n",
       {"ab"}},
      {"byte 26 first",
       "\x1A"
       "abc",
       {}},
      {"empty file", "", {}},
      {"NUL cuts the line", "ab\0cd\nx"s, {"ab", "x"}},
      {"NUL first", "\0abc\nx"s, {"", "x"}},
      {"last line without terminator", "a\nlast", {"a", "last"}},
      {"a byte-order mark before the first line",
       "\xEF\xBB\xBF"
       "a\nb",
       {"a", "b"}},
      {"a byte-order mark and nothing else", "\xEF\xBB\xBF", {}},
      {"a byte-order mark, then byte 26",
       "\xEF\xBB\xBF\x1A"
       "a",
       {}},
      {"a byte-order mark only at the very start", "a\n\xEF\xBB\xBF", {"a", "\xEF\xBB\xBF"}},
      {"blanks and Windows-1251 bytes kept", " \xC0\xFF\t \n", {" \xC0\xFF\t "}},
  };
  for (const ByteCase& c : cases) {
    std::vector<ReadLineResult> expected;
    for (const std::string& text : c.lines) expected.push_back({text, false});
    EXPECT_EQ(ReadAll(c.bytes), expected) << c.name;
  }
}

struct LengthCase {
  const char* name;
  std::string bytes;
  std::size_t length;
  bool too_long;
};

TEST_F(LineReaderTest, FlagsLinesLongerThanTheLineBufferButReadsThemWhole) {
  const std::string x4094(4094, 'x');
  const std::string x4095(4095, 'x');
  const LengthCase cases[] = {
      {"4,094 characters and LF", x4094 + "\n", 4094, false},
      {"4,094 characters and CR", x4094 + "\r", 4094, false},
      {"4,095 characters and LF", x4095 + "\n", 4095, true},
      {"4,095 characters as the last line", x4095, 4095, false},
      {"4,095 characters before byte 26",
       x4095 + "\x1A"
               "tail",
       4095, false},
      {"4,096 characters as the last line", x4095 + "x", 4096, true},
      {"100,000 characters", std::string(100000, 'y') + "\n", 100000, true},
  };
  for (const LengthCase& c : cases) {
    std::vector<ReadLineResult> lines = ReadAll(c.bytes + "\x1A");
    ASSERT_EQ(lines.size(), 1u) << c.name;
    EXPECT_EQ(lines[0].text, c.bytes.substr(0, c.length)) << c.name;
    EXPECT_EQ(lines[0].too_long, c.too_long) << c.name;
  }
}

TEST_F(LineReaderTest, CountsTheBytesAfterANulTowardsTheLength) {
  const std::string bytes = "ab\0"s + std::string(5000, 'z') + "\nnext\n";
  std::vector<ReadLineResult> expected = {{"ab", true}, {"next", false}};
  EXPECT_EQ(ReadAll(bytes), expected);
}

TEST_F(LineReaderTest, LongLineIsFollowedByTheNextLine) {
  const std::string long_line(100000, 'q');
  std::vector<ReadLineResult> expected = {{"first", false}, {long_line, true}, {"after", false}};
  EXPECT_EQ(ReadAll("first\r" + long_line + "\rafter"), expected);
}

TEST_F(LineReaderTest, ReadsAFileLargerThanTheReadBuffer) {
  std::string bytes;
  std::vector<ReadLineResult> expected;
  for (int i = 0; i < 30000; ++i) {  // about 300 KiB, lines across buffer edges
    std::string text = "line " + std::to_string(i) + ";value";
    bytes += text + (i % 2 ? "\n" : "\r");
    expected.push_back({text, false});
  }
  EXPECT_EQ(ReadAll(bytes), expected);
}

TEST_F(LineReaderTest, ReadLineAtTheEndGivesAnEmptyLine) {
  LineReader reader(
      Write("a\x1A"
            "b"));
  EXPECT_EQ(reader.ReadLine().text, "a");
  EXPECT_TRUE(reader.AtEnd());
  LineReader::Line line = reader.ReadLine();
  EXPECT_EQ(line.text, "");
  EXPECT_FALSE(line.too_long);
  EXPECT_TRUE(reader.AtEnd());  // the byte 26 is never passed
}

TEST_F(LineReaderTest, MissingFileRaisesWithThePath) {
  const std::string path = dir_ / "absent.txt";
  try {
    LineReader reader(path);
    FAIL() << "no error for a missing file";
  } catch (const Error& e) {
    EXPECT_NE(e.Message().find(path), std::string::npos) << e.Message();
    EXPECT_NE(e.Message().find(std::strerror(ENOENT)), std::string::npos) << e.Message();
  }
}

TEST_F(LineReaderTest, ReadErrorRaises) {
  LineReader reader(dir_.path());  // a directory opens, but reading it fails
  EXPECT_THROW(reader.AtEnd(), Error);
}

}  // namespace

}  // namespace utimport
