#include "platform/SecretFile.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/File.h"

namespace utimport {

namespace {

// More than any password the client library takes; what lies beyond the
// first line is not read at all.
constexpr std::size_t kMostRead = 4096;
constexpr char kUtf8ByteOrderMark[] = "\xEF\xBB\xBF";

SecretFileRead Refused(SecretFileRead::Outcome outcome, std::string reason = std::string()) {
  SecretFileRead read;
  read.outcome = outcome;
  read.reason = std::move(reason);
  return read;
}

SecretFileRead Unreadable(int error) { return Refused(SecretFileRead::Outcome::kUnreadable, std::strerror(error)); }

}  // namespace

SecretFileRead ReadSecretFile(const std::string& path) {
  File file = File::OpenForReading(path);
  if (!file.Valid()) return Unreadable(file.LastError());
  struct stat info {};
  if (fstat(file.Descriptor(), &info) != 0) return Unreadable(errno);
  if (S_ISDIR(info.st_mode)) return Unreadable(EISDIR);
#ifndef _WIN32
  if ((info.st_mode & S_IROTH) != 0) {
    char rights[8];
    std::snprintf(rights, sizeof rights, "%04o", static_cast<unsigned>(info.st_mode & 07777));
    return Refused(SecretFileRead::Outcome::kReadableByOthers, rights);
  }
#endif
  std::string text;
  if (!file.ReadAtMost(kMostRead, text)) return Unreadable(file.LastError());
  if (text.starts_with(kUtf8ByteOrderMark)) text.erase(0, sizeof kUtf8ByteOrderMark - 1);
  text.resize(text.find_first_of("\r\n") == std::string::npos ? text.size() : text.find_first_of("\r\n"));
  if (text.empty()) return Refused(SecretFileRead::Outcome::kEmpty);
  SecretFileRead read;
  read.outcome = SecretFileRead::Outcome::kRead;
  read.secret = std::move(text);
  return read;
}

}  // namespace utimport
