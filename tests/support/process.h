// Test helper: programs a test starts and owns. Each runs in a process group
// of its own, which Stop() (or the end of the Child, also when the test fails)
// ends with it; and it is sent SIGTERM should the test process die first. No
// shell comes between: arguments are passed as they are.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace vidi::test {

// The test's environment with `settings` (NAME=VALUE) put over it.
inline std::vector<std::string> EnvironmentWith(const std::vector<std::string>& settings) {
  std::vector<std::string> all;
  for (char** e = environ; *e; ++e) all.emplace_back(*e);
  for (const std::string& s : settings) {
    const std::string name = s.substr(0, s.find('=') + 1);
    std::erase_if(all, [&](const std::string& e) { return e.rfind(name, 0) == 0; });
    all.push_back(s);
  }
  return all;
}

// Starts `args` (the program found on PATH) in `dir` with `environment` over
// the test's own; its standard output and error go to `out` (a descriptor that
// stays the caller's), standard input is empty; the descriptor `keep` stays
// open in it, every other is closed. Its pid, in a process group of its own.
inline pid_t StartProgram(const std::vector<std::string>& args, const std::filesystem::path& dir, int out,
                          const std::vector<std::string>& environment, int keep) {
  // Everything the child needs is made before the fork: after it, only calls
  // that are safe in a copy of a threaded process.
  std::vector<std::string> env = EnvironmentWith(environment);
  std::vector<char*> argv, envp;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  const std::string where = dir.string();
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error(std::string("cannot start ") + args[0] + ": " + std::strerror(errno));
  if (pid == 0) {
    ::setpgid(0, 0);
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != parent) ::_exit(126);  // the test has gone already
    const int in = ::open("/dev/null", O_RDONLY);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(out, 2);
    if (::chdir(where.c_str()) != 0) ::_exit(126);
    for (int fd = 3; fd < 1024; ++fd)
      if (fd != keep) ::close(fd);
    ::execvpe(argv[0], argv.data(), envp.data());
    const char* why = "cannot run the program: no such file, or not executable\n";
    (void)!::write(2, why, std::strlen(why));
    ::_exit(127);
  }
  ::setpgid(pid, pid);  // also here, so that the group exists before any Stop()
  return pid;
}

// The exit status of a wait: the exit code, or 128 + the signal that ended it.
inline int ExitStatus(int raw) { return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw); }

class Child {
 public:
  Child() = default;
  // `args` in `dir`, standard output and error into the file `log`.
  Child(const std::vector<std::string>& args, const std::filesystem::path& dir, const std::filesystem::path& log,
        const std::vector<std::string>& environment = {}, int keep = -1) {
    const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0) throw std::runtime_error("cannot write " + log.string());
    try {
      pid_ = StartProgram(args, dir, out, environment, keep);
    } catch (...) {
      ::close(out);
      throw;
    }
    ::close(out);
    name_ = args[0];
  }
  ~Child() { Stop(); }
  Child(Child&& o) noexcept { *this = std::move(o); }
  Child& operator=(Child&& o) noexcept {
    if (this != &o) {
      Stop();
      std::swap(pid_, o.pid_);
      std::swap(status_, o.status_);
      std::swap(name_, o.name_);
      std::swap(peakKilobytes_, o.peakKilobytes_);
    }
    return *this;
  }

  // Takes over a program started with StartProgram.
  void Adopt(pid_t pid, const std::string& name) {
    Stop();
    pid_ = pid;
    name_ = name;
  }

  pid_t pid() const { return pid_; }
  const std::string& name() const { return name_; }

  // True once it has ended (its exit status is then Status()).
  bool Ended() {
    if (pid_ <= 0) return true;
    int raw = 0;
    struct rusage usage {};
    if (::wait4(pid_, &raw, WNOHANG, &usage) != pid_) return false;
    status_ = ExitStatus(raw);
    peakKilobytes_ = usage.ru_maxrss;
    pid_ = -1;
    return true;
  }
  int Status() const { return status_; }
  // Once it has ended by itself: the most memory it held at once (its peak
  // resident set), in KiB.
  long PeakKilobytes() const { return peakKilobytes_; }

  // Waits until it ends, at most `limit`: true when it has ended.
  bool WaitForEnd(std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!Ended()) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }

  // Ends it and what it started: SIGTERM to its group, which lets a program
  // clean up (an X server removes its socket); SIGKILL when it has not ended
  // within `grace`.
  void Stop(std::chrono::milliseconds grace = std::chrono::seconds(10)) {
    if (pid_ <= 0) return;
    ::kill(-pid_, SIGTERM);
    if (WaitForEnd(grace)) return;
    ::kill(-pid_, SIGKILL);
    int raw = 0;
    ::waitpid(pid_, &raw, 0);
    status_ = ExitStatus(raw);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int status_ = -1;
  long peakKilobytes_ = 0;
  std::string name_;
};

// A program run to its end: whether it ended in time, its exit status, and
// what it printed (standard output and error together, without the last line
// end).
struct Ran {
  bool ended = false;
  int status = -1;
  std::string output;
  long peakKilobytes = 0;  // the program's peak resident set
};

// Runs `args` to its end, at most `limit` (then it is stopped). With
// `terminal`, its standard output and error are a terminal of the test's own
// (a pseudo-terminal, which turns each '\n' into "\r\n").
inline Ran Run(const std::vector<std::string>& args, const std::vector<std::string>& environment = {},
               std::chrono::milliseconds limit = std::chrono::seconds(60), bool terminal = false) {
  int fds[2];
  if (terminal) {
    fds[0] = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fds[0] < 0 || ::grantpt(fds[0]) != 0 || ::unlockpt(fds[0]) != 0) throw std::runtime_error("no terminal");
    fds[1] = ::open(::ptsname(fds[0]), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fds[1] < 0) throw std::runtime_error("no terminal");
  } else if (::pipe2(fds, O_CLOEXEC) != 0) {
    throw std::runtime_error("no pipe");
  }
  pid_t pid;
  try {
    pid = StartProgram(args, std::filesystem::current_path(), fds[1], environment, -1);
  } catch (...) {
    ::close(fds[0]);
    ::close(fds[1]);
    throw;
  }
  ::close(fds[1]);
  Child child;
  child.Adopt(pid, args[0]);
  Ran ran;
  const auto end = std::chrono::steady_clock::now() + limit;
  const auto left = [&] {
    return std::max(std::chrono::milliseconds(0), std::chrono::duration_cast<std::chrono::milliseconds>(
                                                      end - std::chrono::steady_clock::now()));
  };
  for (bool open = true; open && left().count() > 0;) {
    pollfd p{fds[0], POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left().count())) <= 0) continue;  // interrupted, or the time is up
    char buf[4096];
    const ssize_t n = ::read(fds[0], buf, sizeof buf);
    if (n > 0) ran.output.append(buf, static_cast<size_t>(n));
    open = n > 0 || (n < 0 && errno == EINTR);
  }
  ::close(fds[0]);
  ran.ended = child.WaitForEnd(left());
  ran.status = ran.ended ? child.Status() : -1;
  ran.peakKilobytes = child.PeakKilobytes();
  while (!ran.output.empty() && ran.output.back() == '\n') ran.output.pop_back();
  return ran;
}

// What `args` printed; throws, with that, when it fails or does not end in time.
inline std::string Output(const std::vector<std::string>& args, const std::vector<std::string>& environment = {},
                          std::chrono::milliseconds limit = std::chrono::seconds(60)) {
  const Ran ran = Run(args, environment, limit);
  if (ran.ended && ran.status == 0) return ran.output;
  std::string command;
  for (const std::string& a : args) command += (command.empty() ? "" : " ") + a;
  throw std::runtime_error(command + (ran.ended ? " failed (exit status " + std::to_string(ran.status) + ")"
                                                : " did not end within " + std::to_string(limit.count()) + " ms") +
                           ": " + ran.output);
}

}  // namespace vidi::test
