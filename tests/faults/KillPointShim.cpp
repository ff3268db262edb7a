// A test-only library, preloaded (LD_PRELOAD) into a run of utimport, that
// ends the run at a chosen point of a group's commit, so that a test never
// leaves the moment to timing. The points are the calls by which a run
// records its place and writes its rejected lines:
//   preparing  the rename of a state file that records a group as preparing
//   prepared   the rename of one that records a group as prepared
//   settled    the rename of one that records no group under way
//   rejected   a write to import.log
// UT_KILL_POINT="<point>:<n>:<before|after>:<kill|stop>" names the nth such
// call of the process, and whether the program dies (SIGKILL) or stops
// (SIGSTOP, for the test to do something and continue it) before the call
// is made or after it returned. Reaching the point appends a line to the
// file named by UT_KILL_RECORD, so that a test tells a kill of the shim's
// from any other end.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using RenameFn = int (*)(const char*, const char*);
using WriteFn = ssize_t (*)(int, const void*, size_t);

RenameFn RealRename() {
  static RenameFn real = reinterpret_cast<RenameFn>(dlsym(RTLD_NEXT, "rename"));
  return real;
}

WriteFn RealWrite() {
  static WriteFn real = reinterpret_cast<WriteFn>(dlsym(RTLD_NEXT, "write"));
  return real;
}

struct Point {
  std::string name;
  int nth = 0;
  bool before = true;
  bool stop = false;
};

Point Wanted() {
  Point point;
  const char* text = std::getenv("UT_KILL_POINT");
  if (text == nullptr) return point;
  char name[32] = {}, when[16] = {}, how[16] = {};
  if (std::sscanf(text, "%31[a-z]:%d:%15[a-z]:%15[a-z]", name, &point.nth, when, how) == 4) {
    point.name = name;
    point.before = std::strcmp(when, "before") == 0;
    point.stop = std::strcmp(how, "stop") == 0;
  }
  return point;
}

bool EndsWith(const std::string& text, const char* suffix) {
  const std::size_t n = std::strlen(suffix);
  return text.size() >= n && text.compare(text.size() - n, n, suffix) == 0;
}

std::string ContentsOf(const char* path) {
  std::string text;
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  char buffer[4096];
  for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(got));
  close(fd);
  return text;
}

void Record(const std::string& what) {
  const char* record = std::getenv("UT_KILL_RECORD");
  if (record == nullptr) return;
  const int fd = open(record, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  const std::string line = what + "\n";
  if (RealWrite()(fd, line.data(), line.size()) < 0) {
    // The test finds no record and fails.
  }
  close(fd);
}

// Counts a call at the point; true when it is the chosen one.
bool Reached(const std::string& point) {
  static const Point wanted = Wanted();
  static int seen = 0;
  if (wanted.name != point) return false;
  return ++seen == wanted.nth;
}

void EndHere(const std::string& point, bool before) {
  static const Point wanted = Wanted();
  Record(point + ":" + std::to_string(wanted.nth) + (before ? ":before" : ":after"));
  raise(wanted.stop ? SIGSTOP : SIGKILL);
}

bool Before() { return Wanted().before; }

// The point of a rename of a state file, by what the new state says.
std::string RenamePoint(const char* from, const char* to) {
  if (!EndsWith(to, ".state")) return "";
  const std::string state = ContentsOf(from);
  if (state.find("\nphase preparing\n") != std::string::npos) return "preparing";
  if (state.find("\nphase prepared\n") != std::string::npos) return "prepared";
  return "settled";
}

bool IsRejectedLinesFile(int fd) {
  char path[4096];
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t n = readlink(link.c_str(), path, sizeof path - 1);
  if (n <= 0) return false;
  path[n] = '\0';
  return EndsWith(path, "/import.log");
}

}  // namespace

extern "C" int rename(const char* from, const char* to) {
  const std::string point = RenamePoint(from, to);
  const bool chosen = !point.empty() && Reached(point);
  if (chosen && Before()) EndHere(point, true);
  const int result = RealRename()(from, to);
  if (chosen && !Before()) EndHere(point, false);
  return result;
}

extern "C" ssize_t write(int fd, const void* data, size_t size) {
  const bool chosen = IsRejectedLinesFile(fd) && Reached("rejected");
  if (chosen && Before()) EndHere("rejected", true);
  const ssize_t result = RealWrite()(fd, data, size);
  if (chosen && !Before()) EndHere("rejected", false);
  return result;
}
