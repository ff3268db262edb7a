// File: reading a file whole in pieces, appending through an adopted
// descriptor, and the error numbers of the calls that fail.
#include "platform/File.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/PrivateFile.h"
#include "tests/support/FileText.h"
#include "tests/support/TempDir.h"

namespace utimport {

namespace {

TEST(File, ReadsTheWholeFileInPiecesAndKnowsItsSize) {
  TempDir dir;
  const std::string path = dir.path() + "/in.txt";
  const std::string text = "line one\r\nline two\n\x1a tail";
  std::ofstream(path, std::ios::binary) << text;

  File file = File::OpenForReading(path);
  ASSERT_TRUE(file.Valid()) << file.LastError();
  EXPECT_EQ(file.Size(), text.size());
  std::string read;
  char piece[4];
  std::int64_t got;
  while ((got = file.Read(piece, sizeof piece)) > 0) read.append(piece, static_cast<std::size_t>(got));
  EXPECT_EQ(got, 0);
  EXPECT_EQ(read, text);
}

TEST(File, AFileThatCannotBeOpenedSaysWhy) {
  TempDir dir;
  struct Case {
    const char* name;
    File file;
    int error;
  };
  Case cases[] = {
      {"missing", File::OpenForReading(dir.path() + "/missing.txt"), ENOENT},
      {"a directory for appending", File::Adopt(OpenPrivateFileForAppend(dir.path())), EISDIR},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(c.file.Valid()) << c.name;
    EXPECT_EQ(c.file.LastError(), c.error) << c.name;
  }
}

TEST(File, AnAdoptedDescriptorIsWrittenAndClosedOnce) {
  TempDir dir;
  const std::string path = dir.path() + "/import.log";
  File file = File::Adopt(OpenPrivateFileForAppend(path));
  ASSERT_TRUE(file.Valid()) << file.LastError();
  EXPECT_EQ(file.Write("rejected\r\n"), 10);
  EXPECT_TRUE(file.Close());
  EXPECT_FALSE(file.Valid());
  EXPECT_TRUE(file.Close());  // closing again does nothing
  // A file opened for reading refuses a write, and says why.
  File reading = File::OpenForReading(path);
  EXPECT_EQ(reading.Write("x"), -1);
  EXPECT_EQ(reading.LastError(), EBADF);
  EXPECT_EQ(FileText(path), "rejected\r\n");
}

TEST(File, MovingHandsTheFileOver) {
  TempDir dir;
  const std::string path = dir.path() + "/moved.txt";
  std::ofstream(path, std::ios::binary) << "abc";
  File first = File::OpenForReading(path);
  File second = std::move(first);
  EXPECT_FALSE(first.Valid());
  ASSERT_TRUE(second.Valid());
  char data[3];
  EXPECT_EQ(second.Read(data, sizeof data), 3);
}

}  // namespace

}  // namespace utimport
