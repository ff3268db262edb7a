#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <ostream>
#include <thread>
#include <vector>

#include "LogTestSupport.h"
#include "log/FileLog.h"
#include "tests/support/CaseName.h"
#include "text/Cp1251.h"

namespace utimport {

namespace {

using utimport::operator<<;  // cases print as their names (tests/support/CaseName.h)

using namespace std::string_literals;

class FileLogTest : public ::testing::Test {
 protected:
  FileLogTest() : file_name(dir / "app.log"), log(file_name, clock.Function()) {}

  TempDir dir;
  std::string file_name;
  ManualClock clock;
  FileLog log;
};

struct EntryCase {
  const char* name;
  std::string message;
  std::optional<char> separator;  // none: the process's regional setting
  std::string expected;
};

const EntryCase kEntryCases[] = {
    {"PlainMessage", Win1251("Импорт стартовал"), ':', "14:05:09 " + Win1251("Импорт стартовал") + "\r\n"},
    {"EmptyMessage", "", ':', "14:05:09 \r\n"},
    {"EmbeddedLineBreaksOnlyFirstLinePrefixed", "first\r\nsecond\r\nthird", ':',
     "14:05:09 first\r\nsecond\r\nthird\r\n"},
    {"NulAndHighBytesPassUnchanged", "\xc8\xec\xef\xee\xf0\xf2\0end"s, ':',
     "14:05:09 \xc8\xec\xef\xee\xf0\xf2\0end\r\n"s},
    {"OtherTimeSeparator", "m", '.', "14.05.09 m\r\n"},
    // Tests run in the "C" locale, whose time separator is the colon.
    {"RegionalTimeSeparator", "m", std::nullopt, "14:05:09 m\r\n"},
};

class EntryFormatTest : public FileLogTest, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(EntryFormatTest, EntryIsPrefixMessageAndLineEnd) {
  const EntryCase& c = GetParam();
  if (c.separator) log.SetTimeSeparator(*c.separator);
  ASSERT_TRUE(log.Write(c.message));
  EXPECT_EQ(FileText(file_name), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Entries, EntryFormatTest, ::testing::ValuesIn(kEntryCases), CaseName());

// With the 9-byte prefix "14:05:09 " an entry holds 8180 message bytes whole;
// a longer one is cut to 8189 bytes and closed with CR LF (8191 in all).
struct LimitCase {
  size_t message_size;
  bool whole;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.message_size; }

class EntryLimitTest : public FileLogTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(EntryLimitTest, LongEntryIsCutAndStillEndsItsLine) {
  const LimitCase& c = GetParam();
  log.SetTimeSeparator(':');
  std::string message;
  for (size_t i = 0; i < c.message_size; ++i) message += static_cast<char>('a' + i % 26);
  std::string text = "14:05:09 " + message;
  std::string expected = c.whole ? text + "\r\n" : text.substr(0, 8189) + "\r\n";

  ASSERT_TRUE(log.Write(message));
  ASSERT_TRUE(log.Write("next"));

  std::string content = FileText(file_name);
  ASSERT_EQ(content.size(), expected.size() + 15);
  EXPECT_EQ(content.substr(0, expected.size()), expected);
  EXPECT_EQ(content.substr(expected.size()), "14:05:09 next\r\n");
  if (!c.whole) {
    EXPECT_EQ(expected.size(), 8191u);
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, EntryLimitTest,
                         ::testing::Values(LimitCase{8179, true}, LimitCase{8180, true}, LimitCase{8181, false},
                                           LimitCase{8182, false}, LimitCase{100000, false}),
                         [](const auto& info) { return "Message" + std::to_string(info.param.message_size); });

TEST_F(FileLogTest, AppendsToAnExistingFileWithoutTruncating) {
  {
    std::ofstream out(file_name, std::ios::binary);
    out << "earlier entry\r\n";
  }
  log.SetTimeSeparator(':');
  ASSERT_TRUE(log.Write("later"));
  EXPECT_EQ(FileText(file_name), "earlier entry\r\n14:05:09 later\r\n");
}

TEST_F(FileLogTest, EntryDroppedWhileAnotherWriterHoldsTheFile) {
  log.SetTimeSeparator(':');
  int other = open(file_name.c_str(), O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(other, 0);
  ASSERT_EQ(flock(other, LOCK_EX), 0);

  EXPECT_FALSE(log.Write("dropped"));
  EXPECT_EQ(FileText(file_name), "");

  close(other);
  EXPECT_TRUE(log.Write("written"));
  EXPECT_EQ(FileText(file_name), "14:05:09 written\r\n");
}

TEST_F(FileLogTest, MissingDirectoryDropsTheEntryAndIsNotCreated) {
  FileLog elsewhere(dir / "missing/app.log", clock.Function());
  EXPECT_FALSE(elsewhere.Write("dropped"));
  EXPECT_FALSE(Exists(dir / "missing"));
}

TEST_F(FileLogTest, EmptyFileNameDropsTheEntry) {
  FileLog nowhere("", clock.Function());
  EXPECT_EQ(nowhere.GetFileName(), "");
  EXPECT_FALSE(nowhere.Write("dropped"));
}

TEST_F(FileLogTest, GetFileNameIsTheNameGiven) { EXPECT_EQ(log.GetFileName(), file_name); }

struct DropCase {
  const char* name;
  const char* file;  // under the test's directory unless absolute
  const char* reason;
};

const DropCase kDropCases[] = {
    {"DirectoryMissing", "missing/app.log", "No such file or directory"},
    {"DiskFull", "/dev/full", "No space left on device"},
};

class DroppedEntryTest : public FileLogTest, public ::testing::WithParamInterface<DropCase> {};

// The handler learns what was dropped and why, so that the entry can go
// elsewhere; only written files count as written.
TEST_P(DroppedEntryTest, HandlerGetsTheEntryTheFileAndTheReason) {
  const DropCase& c = GetParam();
  const std::string path = c.file[0] == '/' ? c.file : dir / c.file;
  FileLog failing(path, clock.Function());
  failing.SetTimeSeparator(':');
  std::vector<DroppedEntry> dropped;
  failing.SetDroppedEntryHandler([&](const DroppedEntry& d) { dropped.push_back(d); });

  EXPECT_FALSE(failing.Write("lost?"));
  ASSERT_EQ(dropped.size(), 1u);
  EXPECT_EQ(dropped[0].file, path);
  EXPECT_EQ(dropped[0].reason, c.reason);
  EXPECT_EQ(dropped[0].message, "lost?");
  EXPECT_EQ(dropped[0].entry, "14:05:09 lost?\r\n");
  EXPECT_EQ(failing.FilesWritten(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Drops, DroppedEntryTest, ::testing::ValuesIn(kDropCases), CaseName());

TEST_F(FileLogTest, WrittenEntryReachesNoHandler) {
  int calls = 0;
  log.SetDroppedEntryHandler([&](const DroppedEntry&) { ++calls; });
  EXPECT_TRUE(log.Write("kept"));
  EXPECT_TRUE(log.Write("kept too"));
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(log.FilesWritten(), std::vector<std::string>{file_name});
}

std::vector<std::string> SplitLines(const std::string& content) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = content.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(content.substr(start, end - start));
  }
  EXPECT_EQ(start, content.size()) << "content does not end with CR LF";
  return lines;
}

// Every line must be one whole entry of a single writer's letter.
void ExpectWholeEntries(const std::vector<std::string>& lines, size_t body_size) {
  for (const std::string& line : lines) {
    ASSERT_EQ(line.size(), 9 + body_size);
    EXPECT_EQ(line.substr(0, 9), "14:05:09 ");
    EXPECT_EQ(line.substr(9), std::string(body_size, line[9]));
  }
}

TEST_F(FileLogTest, ThreadsOfOneLogTakeTurnsAndLoseNothing) {
  log.SetTimeSeparator(':');
  constexpr int kPerThread = 50;
  constexpr size_t kBody = 3000;
  auto writer = [this](char letter) {
    for (int i = 0; i < kPerThread; ++i) log.Write(std::string(kBody, letter));
  };
  std::thread a(writer, 'A');
  std::thread b(writer, 'B');
  a.join();
  b.join();

  std::vector<std::string> lines = SplitLines(FileText(file_name));
  // lock_ serialises the two threads, so neither meets the other's flock.
  EXPECT_EQ(lines.size(), 2u * kPerThread);
  ExpectWholeEntries(lines, kBody);
}

TEST_F(FileLogTest, TwoProcessesNeverInterleaveInsideAnEntry) {
  log.SetTimeSeparator(':');
  constexpr int kPerProcess = 100;
  constexpr size_t kBody = 6000;
  auto write_all = [this](char letter) {
    int written = 0;
    for (int i = 0; i < kPerProcess; ++i) written += log.Write(std::string(kBody, letter));
    return written;
  };

  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(write_all('B'));
  int parent_written = write_all('A');
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  int child_written = WEXITSTATUS(status);

  // Entries that met the other process's lock are dropped, and only those.
  std::vector<std::string> lines = SplitLines(FileText(file_name));
  EXPECT_EQ(lines.size(), static_cast<size_t>(parent_written + child_written));
  ExpectWholeEntries(lines, kBody);
}

}  // namespace

}  // namespace utimport
