#include "tests/support/ProcessRun.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "tests/support/FileText.h"
#include "text/Cp1251.h"

#ifndef UT_EXECUTABLE
#error "UT_EXECUTABLE must name the built utimport executable"
#endif

extern char** environ;

namespace utimport {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A pipe whose ends close with it. Both ends are close-on-exec, so the child
// keeps only what it dup2()s onto 0, 1 and 2.
struct Pipe {
  int fd[2] = {-1, -1};
  Pipe() {
    if (pipe2(fd, O_CLOEXEC) != 0) throw std::runtime_error(std::string("pipe: ") + strerror(errno));
  }
  ~Pipe() {
    CloseRead();
    CloseWrite();
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  int read() const { return fd[0]; }
  int write() const { return fd[1]; }
  void CloseRead() { Close(fd[0]); }
  void CloseWrite() { Close(fd[1]); }

 private:
  static void Close(int& f) {
    if (f >= 0) ::close(f);
    f = -1;
  }
};

std::string NameOf(const std::string& entry) { return entry.substr(0, entry.find('=')); }

std::vector<std::string> MergedEnvironment(const std::vector<std::string>& overrides) {
  std::vector<std::string> result;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string entry(*e);
    bool replaced = std::any_of(overrides.begin(), overrides.end(),
                                [&](const std::string& o) { return NameOf(o) == NameOf(entry); });
    if (!replaced) result.push_back(entry);
  }
  result.insert(result.end(), overrides.begin(), overrides.end());
  return result;
}

std::vector<char*> PointersTo(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Runs in the forked child, where only async-signal-safe calls are allowed:
// everything it needs was built before the fork.
[[noreturn]] void ExecChild(char* const* argv, char* const* envp, const char* work_dir, int out_fd, int err_fd,
                            int status_fd) {
  setpgid(0, 0);  // own process group, so a timeout can kill whatever it started
  int dev_null = open("/dev/null", O_RDONLY);
  if (dev_null >= 0) dup2(dev_null, 0);
  dup2(out_fd, 1);
  dup2(err_fd, 2);
  // Ignored signals stay ignored across exec; the program must see defaults.
  for (int sig : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGUSR1, SIGUSR2}) signal(sig, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  if (work_dir[0] == '\0' || chdir(work_dir) == 0) execvpe(argv[0], argv, envp);
  int error = errno;
  (void)!::write(status_fd, &error, sizeof error);
  _exit(127);
}

// Reads what is available now; false once the writer has closed its end.
bool Drain(int fd, std::string& into) {
  char buffer[4096];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      into.append(buffer, static_cast<size_t>(n));
    } else if (n == 0) {
      return false;
    } else if (errno != EINTR) {
      return errno == EAGAIN;  // open, but empty for now
    }
  }
}

// Blocks until the child has exec'd (the status pipe closes) or reports why it
// could not (an errno value comes through).
void WaitForExec(pid_t pid, Pipe& status, const std::string& program) {
  status.CloseWrite();
  int error = 0;
  ssize_t n;
  do n = ::read(status.read(), &error, sizeof error);
  while (n < 0 && errno == EINTR);
  if (n == static_cast<ssize_t>(sizeof error)) {
    waitpid(pid, nullptr, 0);
    throw std::runtime_error("cannot run " + program + ": " + strerror(error));
  }
}

int ExitCodeOf(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

// Paths relative to <dir>/Logs; day directories and hourly file names sort
// in time order.
std::vector<std::string> LogFileNames(const std::string& dir) {
  std::vector<std::string> names;
  const fs::path logs = fs::path(dir) / "Logs";
  std::error_code ec;
  if (!fs::is_directory(logs, ec)) return names;
  for (const auto& entry : fs::recursive_directory_iterator(logs))
    if (entry.is_regular_file()) names.push_back(fs::relative(entry.path(), logs).string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

namespace {

// Forks and executes the program with its output into the two pipes; returns
// once it runs (or throws when it could not be executed).
pid_t StartChild(const std::vector<std::string>& args, const RunOptions& options, Pipe& out, Pipe& err) {
  std::vector<std::string> arg_strings = args;
  std::vector<std::string> env_strings = MergedEnvironment(options.env);
  std::vector<char*> argv = PointersTo(arg_strings);
  std::vector<char*> envp = PointersTo(env_strings);
  Pipe status;
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error(std::string("fork: ") + strerror(errno));
  if (pid == 0) ExecChild(argv.data(), envp.data(), options.work_dir.c_str(), out.write(), err.write(), status.write());
  setpgid(pid, pid);  // also here, so the group exists whoever runs first
  out.CloseWrite();
  err.CloseWrite();
  WaitForExec(pid, status, args[0]);
  return pid;
}

// How long a child that was asked to end (SIGTERM) has before it is killed.
constexpr std::chrono::seconds kEndGrace{30};

// Reads both pipes until the child has ended, not until they close: a server
// that the child started may hold them open for good. Returns the exit code.
int CollectUntilExit(pid_t pid, Pipe& out, Pipe& err, std::chrono::milliseconds timeout, CommandResult& result) {
  fcntl(out.read(), F_SETFL, O_NONBLOCK);
  fcntl(err.read(), F_SETFL, O_NONBLOCK);
  const auto deadline = Clock::now() + timeout;
  bool out_open = true, err_open = true, timed_out = false;
  int wait_status = 0;
  for (;;) {
    // A closed pipe is left out (negative fd), or poll() would return at once.
    pollfd fds[2] = {{out_open ? out.read() : -1, POLLIN, 0}, {err_open ? err.read() : -1, POLLIN, 0}};
    poll(fds, 2, 20);
    if (out_open) out_open = Drain(out.read(), result.output);
    if (err_open) err_open = Drain(err.read(), result.errors);
    if (waitpid(pid, &wait_status, WNOHANG) == pid) break;
    // Asked to end first: a process killed outright inside the embedded
    // engine leaves its shared locks in /tmp/firebird held for good, and
    // every later user of the engine on the machine hangs on them. Only
    // a child that ignores the request is killed.
    if (!timed_out && Clock::now() > deadline) {
      kill(-pid, SIGTERM);
      timed_out = true;
    } else if (timed_out && Clock::now() > deadline + kEndGrace) {
      kill(-pid, SIGKILL);
    }
  }
  if (out_open) Drain(out.read(), result.output);
  if (err_open) Drain(err.read(), result.errors);
  return timed_out ? -1 : ExitCodeOf(wait_status);
}

// As a timed-out child: asked to end, killed only when it does not.
void KillAndReap(pid_t pid) {
  kill(-pid, SIGTERM);
  const auto deadline = Clock::now() + kEndGrace;
  while (waitpid(pid, nullptr, WNOHANG) != pid) {
    if (Clock::now() > deadline) {
      kill(-pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace

CommandResult RunCommand(const std::vector<std::string>& args, const RunOptions& options) {
  if (args.empty()) throw std::runtime_error("RunCommand: no program given");
  Pipe out, err;
  pid_t pid = StartChild(args, options, out, err);
  if (options.after_start) {
    try {
      options.after_start(pid);
    } catch (...) {
      KillAndReap(pid);  // no child outlives a failed test
      throw;
    }
  }
  CommandResult result{0, "", ""};
  result.exit_code = CollectUntilExit(pid, out, err, options.timeout, result);
  return result;
}

void WaitUntilCatching(pid_t pid, int signo, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  const std::string proc_dir = "/proc/" + std::to_string(pid) + "/";
  const unsigned long long bit = 1ULL << (signo - 1);
  const std::string who = "process " + std::to_string(pid);
  while (Clock::now() < deadline) {
    std::istringstream status(FileText(proc_dir + "status"));
    std::string line;
    bool seen = false;
    while (std::getline(status, line)) {
      seen = true;
      if (line.rfind("State:", 0) == 0 && line.find('Z') != std::string::npos)
        throw std::runtime_error(who + " ended before it caught signal " + std::to_string(signo));
      // utimport blocks its command signals and collects them in its loop;
      // a blocked signal is as safe to send as a caught one.
      const bool caught_or_blocked = line.rfind("SigCgt:", 0) == 0 || line.rfind("SigBlk:", 0) == 0;
      if (caught_or_blocked && (std::stoull(line.substr(7), nullptr, 16) & bit) != 0) return;
    }
    if (!seen) throw std::runtime_error(who + " is gone");
    // While it waits in sigtimedwait the kernel shows the awaited signals as
    // unblocked; waiting there is collecting them all the same.
    std::istringstream syscall(FileText(proc_dir + "syscall"));
    long number = -1;
    if (syscall >> number && number == SYS_rt_sigtimedwait) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  throw std::runtime_error(who + " installed no handler for signal " + std::to_string(signo));
}

std::string IniText(const std::string& db_file, const std::string& password) {
  return "[DB]\r\nDBFile=" + db_file + "\r\nDBUser=SYSDBA\r\n" +
         (password.empty() ? "" : "DBPass=" + password + "\r\n") + "DBLang=WIN1251\r\nProtocol=1\r\n";
}

std::string ReadLogTree(const std::string& dir) {
  std::string all;
  for (const std::string& name : LogFileNames(dir)) all += FileText(fs::path(dir) / "Logs" / name);
  return all;
}

InstalledCopy::InstalledCopy(std::string dir) : dir_(std::move(dir)) {
  const fs::path source(UT_EXECUTABLE);
  if (!fs::is_regular_file(source)) throw std::runtime_error("the executable is not built: " + source.string());
  fs::copy_file(source, executable(), fs::copy_options::overwrite_existing);
  fs::permissions(executable(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec);
}

std::string InstalledCopy::executable() const { return (fs::path(dir_) / fs::path(UT_EXECUTABLE).filename()).string(); }

void InstalledCopy::WriteIni(const std::string& utf8_text) const {
  std::ofstream out(fs::path(dir_) / "import.ini", std::ios::binary | std::ios::trunc);
  out << Win1251(utf8_text);
  if (!out) throw std::runtime_error("cannot write import.ini in " + dir_);
}

RunResult InstalledCopy::Run(const std::vector<std::string>& args, const RunOptions& options) {
  std::vector<std::string> argv{executable()};
  argv.insert(argv.end(), args.begin(), args.end());
  RunOptions effective = options;
  if (effective.work_dir.empty()) effective.work_dir = dir_;
  CommandResult ran = RunCommand(argv, effective);
  last_output_ = ran.output + ran.errors;
  return RunResult{ran.exit_code, Log(), ran.output, ran.errors};
}

std::string InstalledCopy::Log() const { return ReadLogTree(dir_); }

std::string InstalledCopy::LogUtf8() const { return Utf8(Log()); }

std::string InstalledCopy::ImportLog() const { return FileText(fs::path(dir_) / "import.log"); }

std::string InstalledCopy::ImportLogUtf8() const { return Utf8(ImportLog()); }

std::string InstalledCopy::CheckLog() const { return FileText(fs::path(dir_) / "import.check.log"); }

std::vector<std::string> InstalledCopy::LogFiles() const { return LogFileNames(dir_); }

void InstalledCopy::ClearLogs() const {
  fs::remove_all(fs::path(dir_) / "Logs");
  fs::remove(fs::path(dir_) / "import.log");
  fs::remove(fs::path(dir_) / "import.check.log");
}

}  // namespace utimport
