#include "platform/FileIdentity.h"

#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "platform/File.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#endif

namespace utimport {

namespace {

constexpr std::uint64_t kFnvOffsetBasis = 14695981039346656037ull;
constexpr std::uint64_t kFnvPrime = 1099511628211ull;

// The last write of the open file, in nanoseconds since 1970; false with
// errno set when the system cannot tell it.
bool ModifiedTime(int descriptor, std::int64_t& nanoseconds) {
#ifdef _WIN32
  // Windows keeps the time in 100 ns steps since 1601; the C runtime's
  // stat would give whole seconds only.
  constexpr std::int64_t kStepsFrom1601To1970 = 116444736000000000ll;
  FILETIME written;
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
  if (handle == INVALID_HANDLE_VALUE || !GetFileTime(handle, nullptr, nullptr, &written)) {
    errno = EIO;
    return false;
  }
  const std::int64_t steps =
      (static_cast<std::int64_t>(written.dwHighDateTime) << 32) | static_cast<std::int64_t>(written.dwLowDateTime);
  nanoseconds = (steps - kStepsFrom1601To1970) * 100;
  return true;
#else
  struct stat st;
  if (fstat(descriptor, &st) != 0) return false;
  nanoseconds = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000ll + st.st_mtim.tv_nsec;
  return true;
#endif
}

}  // namespace

FileIdentityReading IdentifyFile(const std::string& path) {
  File file = File::OpenForReading(path);
  if (!file.Valid()) return {std::nullopt, file.LastError()};
  FileIdentity identity;
  if (!ModifiedTime(file.Descriptor(), identity.modified)) return {std::nullopt, errno};
  identity.size = file.Size();
  std::string head;
  if (!file.ReadAtMost(kIdentityHeadBytes, head)) return {std::nullopt, file.LastError()};
  std::uint64_t hash = kFnvOffsetBasis;
  for (const char byte : head) {
    hash ^= static_cast<unsigned char>(byte);
    hash *= kFnvPrime;
  }
  identity.head_hash = hash;
  return {identity, 0};
}

}  // namespace utimport
