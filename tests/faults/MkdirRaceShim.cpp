// A test-only library, preloaded (LD_PRELOAD) into a run of utimport, that
// plays a second run making the same directory at the same moment: every
// mkdir() of a path under a Logs directory first makes that directory
// through the real mkdir(), then lets the program's own call run, which now
// meets it and fails with EEXIST. The race is thus made certain rather than
// left to timing. Each directory made ahead of the program is appended, as
// a line, to the file named by UT_MKDIR_RACE_RECORD, so that a test can
// tell that the shim was at work.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

using MkdirFn = int (*)(const char*, mode_t);

MkdirFn RealMkdir() {
  static MkdirFn real = reinterpret_cast<MkdirFn>(dlsym(RTLD_NEXT, "mkdir"));
  return real;
}

void Record(const char* path) {
  const char* record = std::getenv("UT_MKDIR_RACE_RECORD");
  if (record == nullptr) return;
  const int fd = open(record, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  if (write(fd, path, std::strlen(path)) < 0 || write(fd, "\n", 1) < 0) {
    // The test sees the record missing and fails.
  }
  close(fd);
}

}  // namespace

extern "C" int mkdir(const char* path, mode_t mode) {
  if (std::strstr(path, "/Logs") != nullptr && RealMkdir()(path, mode) == 0) Record(path);
  return RealMkdir()(path, mode);
}
