// FileIdentity: what tells one input file from another under the same name:
// its size, when it was last written, and a hash of its first bytes. A run
// that continues where an earlier one stopped (--resume) compares them, so
// that tomorrow's file written under today's name counts as another file,
// even when it happens to be as long as today's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace utimport {

struct FileIdentity {
  std::uint64_t size = 0;
  // The last write, in nanoseconds since 1970 (in steps of 100 ns on
  // Windows), as the file system keeps it.
  std::int64_t modified = 0;
  // FNV-1a (64 bits) of the first kIdentityHeadBytes of the file, or of all
  // of it when it is shorter.
  std::uint64_t head_hash = 0;

  bool operator==(const FileIdentity&) const = default;
};

inline constexpr std::size_t kIdentityHeadBytes = 65536;

// The identity of the file at path (a path to open, as OpenablePath gives
// it), or the system's error number when the file cannot be opened or read.
struct FileIdentityReading {
  std::optional<FileIdentity> identity;
  int error = 0;
};
FileIdentityReading IdentifyFile(const std::string& path);

}  // namespace utimport
