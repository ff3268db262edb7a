#include "platform/PrivateFile.h"

#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <memory>
#include <vector>

namespace utimport {

namespace {

// Closes a handle on every way out unless it was handed on.
struct HandleCloser {
  void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using OwnedHandle = std::unique_ptr<void, HandleCloser>;

// The SID of the account the process runs as, in a buffer of its own;
// empty when the system cannot tell it.
std::vector<unsigned char> RunningAccountSid() {
  HANDLE raw = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &raw)) return {};
  OwnedHandle token(raw);
  DWORD size = 0;
  GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
  std::vector<unsigned char> user(size);
  if (size == 0 || !GetTokenInformation(token.get(), TokenUser, user.data(), size, &size)) return {};
  PSID sid = reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid;
  const DWORD length = GetLengthSid(sid);
  std::vector<unsigned char> copy(length);
  if (!CopySid(length, copy.data(), sid)) return {};
  return copy;
}

// A security descriptor whose access list grants the account alone full
// access. Protected: the directory's inheritable entries (Users may read,
// say) do not flow into it. It points into the owner's buffers, which must
// outlive it.
class OwnerOnlyDescriptor {
 public:
  explicit OwnerOnlyDescriptor(std::vector<unsigned char> sid) : sid_(std::move(sid)) {
    if (sid_.empty()) return;
    const DWORD acl_size = sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD) + GetLengthSid(sid_.data());
    acl_.resize(acl_size);
    PACL acl = reinterpret_cast<PACL>(acl_.data());
    valid_ = InitializeAcl(acl, acl_size, ACL_REVISION) &&
             AddAccessAllowedAce(acl, ACL_REVISION, FILE_ALL_ACCESS, sid_.data()) &&
             InitializeSecurityDescriptor(&descriptor_, SECURITY_DESCRIPTOR_REVISION) &&
             SetSecurityDescriptorOwner(&descriptor_, sid_.data(), FALSE) &&
             SetSecurityDescriptorDacl(&descriptor_, TRUE, acl, FALSE) &&
             SetSecurityDescriptorControl(&descriptor_, SE_DACL_PROTECTED, SE_DACL_PROTECTED);
  }
  OwnerOnlyDescriptor(const OwnerOnlyDescriptor&) = delete;
  OwnerOnlyDescriptor& operator=(const OwnerOnlyDescriptor&) = delete;

  bool Valid() const { return valid_; }
  SECURITY_DESCRIPTOR* get() { return &descriptor_; }

 private:
  std::vector<unsigned char> sid_;
  std::vector<unsigned char> acl_;
  SECURITY_DESCRIPTOR descriptor_{};
  bool valid_ = false;
};

// The C runtime's errno for the reasons a file cannot be opened.
int ErrnoOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
      return EACCES;
    case ERROR_TOO_MANY_OPEN_FILES:
      return EMFILE;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    default:
      return EIO;
  }
}

}  // namespace

int OpenPrivateFileForAppend(const std::string& path) {
  // Without its own access list the file would take the directory's, which
  // beside a program usually lets every user of the machine read it: better
  // no file than one that shows passwords.
  OwnerOnlyDescriptor descriptor(RunningAccountSid());
  if (!descriptor.Valid()) {
    errno = EACCES;
    return -1;
  }
  SECURITY_ATTRIBUTES attributes{};
  attributes.nLength = sizeof attributes;
  attributes.lpSecurityDescriptor = descriptor.get();
  attributes.bInheritHandle = FALSE;  // as O_CLOEXEC on Linux
  // The descriptor applies only when the file is created here; an existing
  // file keeps its rights, as with open() and its mode on Linux. Others may
  // read and write it meanwhile, as with a file opened by the C runtime.
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &attributes, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    errno = ErrnoOf(GetLastError());
    return -1;
  }
  // Binary: the line and its CR LF go out byte for byte. Append: the C
  // runtime moves to the end before every write. The descriptor owns the
  // handle from here on; close() closes both.
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_APPEND | _O_BINARY | _O_NOINHERIT);
  if (fd < 0) {
    const int error = errno;
    CloseHandle(file);
    errno = error;
  }
  return fd;
}

}  // namespace utimport
