/*
 * Builds an output in a hidden temporary file and renames it over its destination once every byte
 * has been flushed and the file closed without error. Open chooses the route: standard output, a
 * device or FIFO written directly, or the temporary file. The name of that file is also kept in
 * process-wide variables, so that a signal handler can remove it; they hold one name at a time.
 * Failures in Open and Commit pass through Discard, which closes the stream before it unlinks the
 * temporary file and restores the signal actions.
 */
#include "host/output_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <streambuf>

namespace vidi {
namespace {

// The temporary file being written, for the signal handler below: a process
// interrupted by one of these signals removes it before it ends.
char pendingTemp[PATH_MAX + 1];
volatile sig_atomic_t tempPending = 0;
constexpr int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGXFSZ};
struct sigaction savedActions[std::size(kCleanupSignals)];

// Calls only unlink, signal and raise, which POSIX allows in a handler. Raising the signal again
// under its default action ends the process by that signal, so its parent sees the true cause.
void RemoveTempAndDie(int signal) {
  if (tempPending) ::unlink(pendingTemp);
  tempPending = 0;
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

void WatchTemp(const std::string& temp) {
  std::memcpy(pendingTemp, temp.c_str(), temp.size() + 1);
  // Set once the name is complete and before any handler is installed, so the handler finds a
  // whole name.
  tempPending = 1;
  struct sigaction action {};
  action.sa_handler = &RemoveTempAndDie;
  sigemptyset(&action.sa_mask);
  for (size_t i = 0; i < std::size(kCleanupSignals); ++i) {
    ::sigaction(kCleanupSignals[i], nullptr, &savedActions[i]);
    // A signal the process was started to ignore, as SIGHUP is under nohup, stays ignored.
    if (savedActions[i].sa_handler != SIG_IGN) ::sigaction(kCleanupSignals[i], &action, nullptr);
  }
}

void UnwatchTemp() {
  if (!tempPending) return;
  // Lowered before the old actions return: a signal in between then unlinks nothing.
  tempPending = 0;
  for (size_t i = 0; i < std::size(kCleanupSignals); ++i) ::sigaction(kCleanupSignals[i], &savedActions[i], nullptr);
}

// "a/b" gives "a", "/b" gives "/" and a bare "b" gives ".".
std::string Folder(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The mode a file made by open(2) with 0666 gets under the process's umask.
mode_t NewFileMode() {
  // umask can be read only by setting it, so it is put back at once. A mask of 022 yields 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

std::optional<FileId> FileIdOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return FileId{st.st_dev, st.st_ino};
}

std::optional<FileId> FileIdOf(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return std::nullopt;
  return FileId{st.st_dev, st.st_ino};
}

// A C++ stream's buffer that hands its bytes to the C stream.
class OutputFile::Buffer : public std::streambuf {
 public:
  explicit Buffer(std::FILE* file) : file_(file) {}

 protected:
  // The buffer has no put area, so each single character arrives here and keeps its order with
  // bytes written through File().
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    return std::fputc(c, file_) == EOF ? traits_type::eof() : c;
  }
  // A short count makes the ostream set its badbit, which Commit then sees.
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    return static_cast<std::streamsize>(std::fwrite(s, 1, static_cast<size_t>(n), file_));
  }
  int sync() override { return std::fflush(file_) == 0 ? 0 : -1; }

 private:
  std::FILE* file_;
};

OutputFile::OutputFile() = default;

OutputFile::~OutputFile() { Discard(); }

// `why` is a copy of errno taken before Discard, whose own calls may change errno.
bool OutputFile::Fail(std::string* error, int why) {
  Discard();
  if (error) *error = std::strerror(why);
  return false;
}

bool OutputFile::Open(const std::string& path, std::string* error) {
  Discard();
  path_ = path;
  if (path == "-") {
    file_ = stdout;
  } else {
    struct stat st {};
    mode_t mode = 0;
    if (::stat(path.c_str(), &st) == 0) {
      if (S_ISDIR(st.st_mode)) return Fail(error, EISDIR);
      if (!S_ISREG(st.st_mode)) {
        // A device or FIFO takes the bytes as they come; it is never replaced.
        const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) return Fail(error, errno);
        file_ = ::fdopen(fd, "wb");
        if (!file_) {
          const int why = errno;
          ::close(fd);
          return Fail(error, why);
        }
      } else {
        char resolved[PATH_MAX];
        // The resolved path makes the rename replace the file itself and not a link leading to it.
        if (!::realpath(path.c_str(), resolved)) return Fail(error, errno);
        target_ = resolved;
        mode = st.st_mode & 07777;
      }
    } else if (errno == ENOENT) {
      struct stat link {};
      // stat follows links and lstat does not, so a hit here means a dangling link.
      if (::lstat(path.c_str(), &link) == 0) {
        Discard();
        if (error) *error = "it is a symbolic link to a file that does not exist";
        return false;
      }
      target_ = path;
      mode = NewFileMode();
    } else {
      return Fail(error, errno);
    }
    if (!file_) {
      // The temporary file: hidden, beside the file it replaces, so that the
      // rename stays on one file system.
      std::string temp = Folder(target_) + "/." + BaseName(target_).substr(0, 200) + ".XXXXXX";
      // Keeps WatchTemp's copy, with its terminating zero, inside pendingTemp.
      if (temp.size() > PATH_MAX) return Fail(error, ENAMETOOLONG);
      const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
      if (fd < 0) return Fail(error, errno);
      // Recorded before the next step that can fail, so that Fail removes the file.
      temp_ = temp;
      WatchTemp(temp_);
      file_ = ::fdopen(fd, "wb");
      // mkostemp creates the file with mode 0600; this gives it the replaced file's mode or a new
      // file's.
      if (!file_ || ::fchmod(fd, mode) != 0) {
        const int why = errno;
        // Once fdopen has succeeded the descriptor belongs to file_, and Close releases it.
        if (!file_) ::close(fd);
        return Fail(error, why);
      }
    }
  }
  buffer_ = std::make_unique<Buffer>(file_);
  stream_ = std::make_unique<std::ostream>(buffer_.get());
  return true;
}

void OutputFile::Close() {
  // The stream uses the buffer and the buffer uses the C stream, so they go in that order.
  stream_.reset();
  buffer_.reset();
  if (file_ && file_ != stdout) std::fclose(file_);
  file_ = nullptr;
}

bool OutputFile::Commit(std::string* error) {
  if (!file_) return Fail(error, EBADF);
  stream_->flush();
  bool ok = !stream_->fail() && std::fflush(file_) == 0 && !std::ferror(file_);
  int why = ok ? 0 : errno;
  // fclose can still report a write error, so it must succeed before the rename.
  if (file_ != stdout && std::fclose(file_) != 0 && ok) {
    ok = false;
    why = errno;
  }
  // Already closed, or standard output: cleared so that Close does not close it a second time.
  file_ = nullptr;
  if (ok && !temp_.empty() && ::rename(temp_.c_str(), target_.c_str()) != 0) {
    ok = false;
    why = errno;
  }
  // A failure the stream recorded earlier may have left no errno; EIO stands in for it.
  if (!ok) return Fail(error, why != 0 ? why : EIO);
  temp_.clear();
  UnwatchTemp();
  Close();
  return true;
}

void OutputFile::Discard() {
  Close();
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
  UnwatchTemp();
}

}  // namespace vidi
