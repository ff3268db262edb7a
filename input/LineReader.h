// LineReader: the input file of the record loop, read byte by byte by the
// system's rules through a large buffer. A line ends after a CR or an LF
// (so CR LF gives a line and then an empty one), or at the end of the file;
// a byte 26 (Ctrl-Z) is the end of the file and nothing from it on is read.
// A UTF-8 byte-order mark at the very start is skipped: it belongs to no line.
// Owns the open file and closes it when destroyed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/File.h"

namespace utimport {

class LineReader {
 public:
  // The line buffer of the system holds 4,096 bytes: the characters, the
  // terminator and a closing NUL.
  static constexpr std::size_t kLineBufferSize = 4096;

  struct Line {
    std::string text;  // the bytes up to the first NUL, without the terminator
    bool too_long;     // more characters than the line buffer holds; text is still whole
  };

  // Raises Error (the path and the system's reason) when the file cannot be opened.
  explicit LineReader(const std::string& path);
  ~LineReader();
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // True at the physical end or when the next byte is 26. Raises Error on a
  // read error, and when the file ends before the size it had when opened.
  bool AtEnd();

  // Reads up to and including the next CR or LF, or to the end. At the end it
  // gives an empty line. Raises Error as AtEnd does.
  Line ReadLine();

  // Bytes of the file taken so far (lines read, the mark skipped), and the
  // file's size when it was opened: how far the reading has come.
  std::uint64_t Position() const { return consumed_ - (filled_ - next_); }
  std::uint64_t Size() const { return size_at_open_; }

 private:
  bool Fill();

  std::string path_;
  File file_;
  std::vector<char> buffer_;
  std::size_t next_ = 0;    // first unread byte in buffer_
  std::size_t filled_ = 0;  // bytes of buffer_ that hold file data
  bool eof_ = false;
  std::uint64_t size_at_open_ = 0;  // bytes
  std::uint64_t consumed_ = 0;      // bytes read from the file so far
};

}  // namespace utimport
