#include "input/LineReader.h"

#include <cstring>
#include <string_view>

#include "input/InputMessages.h"
#include "platform/Error.h"
#include "platform/PathText.h"
#include "text/Format.h"

namespace utimport {

namespace {

constexpr std::size_t kReadChunk = 64 * 1024;
constexpr char kEndOfFileMark = 26;  // Ctrl-Z
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool IsTerminator(char c) { return c == '\r' || c == '\n'; }

}  // namespace

LineReader::LineReader(const std::string& path) : path_(path), file_(File::OpenForReading(path)), buffer_(kReadChunk) {
  if (!file_.Valid()) throw Error(Format(kMsgCannotOpen, PathForLog(path), std::strerror(file_.LastError())));
  size_at_open_ = file_.Size();
}

LineReader::~LineReader() = default;

// Refills an exhausted buffer; false at the physical end of the file.
bool LineReader::Fill() {
  if (next_ < filled_) return true;
  if (eof_) return false;
  // A read interrupted by a stop signal is tried again by File.
  const std::int64_t got = file_.Read(buffer_.data(), buffer_.size());
  if (got < 0) throw Error(Format(kMsgCannotRead, PathForLog(path_), std::strerror(file_.LastError())));
  // The end came before the size the file had when it was opened: it was
  // cut short while it was read, and what was cut off can never be read.
  if (got == 0 && consumed_ < size_at_open_)
    throw Error(Format(kMsgCannotRead, PathForLog(path_), Format(kMsgFileCutShort, consumed_, size_at_open_)));
  const bool first = consumed_ == 0;
  consumed_ += static_cast<std::uint64_t>(got);
  next_ = 0;
  filled_ = static_cast<std::size_t>(got);
  // A UTF-8 byte-order mark opens the file, not its first line.
  if (first && filled_ >= kByteOrderMark.size() &&
      std::string_view(buffer_.data(), kByteOrderMark.size()) == kByteOrderMark)
    next_ = kByteOrderMark.size();
  eof_ = got == 0;
  // A chunk that held nothing but the mark has nothing to read: the file
  // goes on, or ends, after it.
  if (!eof_ && next_ == filled_) return Fill();
  return !eof_;
}

bool LineReader::AtEnd() { return !Fill() || buffer_[next_] == kEndOfFileMark; }

LineReader::Line LineReader::ReadLine() {
  Line line{{}, false};
  std::size_t characters = 0;  // before the terminator, NULs included
  bool terminated = false;
  bool cut_at_nul = false;
  while (!AtEnd()) {
    char c = buffer_[next_++];
    if (IsTerminator(c)) {
      terminated = true;
      break;
    }
    ++characters;
    cut_at_nul = cut_at_nul || c == '\0';
    if (!cut_at_nul) line.text += c;
  }
  // Room is needed for the characters, the terminator (when there is one)
  // and the closing NUL.
  line.too_long = characters + (terminated ? 1 : 0) + 1 > kLineBufferSize;
  return line;
}

}  // namespace utimport
