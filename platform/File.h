// File: a file of the system opened through the C runtime's descriptor
// calls, which both systems offer, owned by one object and closed when it
// is destroyed. The input file, import.log and the event log's files go
// through it; what differs between the systems (how a private file is
// created, how the event log shares its files) stays where it is decided.
// Failures come back as the system's error number, for the caller's own
// message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace utimport {

class File {
 public:
  // Opens path for reading. Valid() is false when it cannot be opened, and
  // LastError() tells why.
  static File OpenForReading(const std::string& path);
  // Takes over a descriptor opened elsewhere (-1 when that open failed, with
  // errno still telling why).
  static File Adopt(int descriptor);

  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File();

  bool Valid() const { return descriptor_ >= 0; }
  int Descriptor() const { return descriptor_; }
  // The error number of the last call that failed (of the open, at first).
  int LastError() const { return last_error_; }

  // The size of the file now in bytes; 0 when it cannot be told.
  std::uint64_t Size();
  // Reads up to size bytes into data: how many were read, 0 at the end, -1
  // on failure. A read interrupted by a signal (the stop commands) is
  // tried again rather than failed.
  std::int64_t Read(char* data, std::size_t size);
  // Reads on until the end of the file or until most bytes are read,
  // appending them to text: false on failure (LastError() tells), with what
  // was read before it appended all the same.
  bool ReadAtMost(std::size_t most, std::string& text);
  // Writes data in one call: how many bytes were written (a short write is
  // the caller's to judge), -1 on failure.
  std::int64_t Write(std::string_view data);
  // Closes the file now: false when closing failed (data may be lost).
  bool Close();

 private:
  File(int descriptor, int error) : descriptor_(descriptor), last_error_(error) {}

  int descriptor_;
  int last_error_;
};

}  // namespace utimport
