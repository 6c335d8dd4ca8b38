/*
 * Carries input events from a writer to a reader as fixed-size records over a FIFO. The writer
 * encodes each event into a queue and pushes out what the pipe accepts; the reader gathers bytes
 * in a buffer, cuts them into records and decodes them. Both ends open through OpenFifo without
 * blocking, so unfinished work stays in the queue or the buffer for a later call.
 */
#include "host/input_channel.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "driver/bytes.h"

namespace vidi {
namespace {

constexpr uint16_t kBoardPixels = 1024;

// Opens the FIFO at `path` with `flags`, making it first when nothing is there.
int OpenFifo(const std::string& path, int flags, std::string* error) {
  const auto fail = [&](const std::string& why) {
    if (error) *error = "input channel '" + path + "': " + why;
    return -1;
  };
  if (::mkfifo(path.c_str(), 0600) != 0 && errno != EEXIST) return fail(std::strerror(errno));
  const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return fail(std::strerror(errno));
  struct stat st {};
  std::string why;
  // The checks ask the open descriptor, not the path, so they hold for the very object that will
  // be read or written even if the path is replaced meanwhile.
  if (::fstat(fd, &st) != 0) why = std::strerror(errno);
  else if (!S_ISFIFO(st.st_mode)) why = "not a FIFO";
  else if (st.st_uid != ::geteuid()) why = "not the user's own";
  else if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) why = "others may write to it";
  if (!why.empty()) {
    ::close(fd);
    return fail(why);
  }
  return fd;
}

}  // namespace

std::array<uint8_t, kInputRecordBytes> EncodeInput(const InputEvent& e) {
  std::array<uint8_t, kInputRecordBytes> r{};
  r[0] = static_cast<uint8_t>(e.kind);
  r[1] = e.down ? 1 : 0;
  // Low byte first: key 0x04 pressed becomes 03 01 04 00 00 00 00 00.
  Store16(&r[2], e.code);
  Store16(&r[4], e.x);
  Store16(&r[6], e.y);
  return r;
}

std::optional<InputEvent> DecodeInput(const uint8_t* r) {
  InputEvent e;
  e.kind = static_cast<InputKind>(r[0]);
  e.down = r[1] == 1;
  e.code = Load16(&r[2]);
  e.x = Load16(&r[4]);
  e.y = Load16(&r[6]);
  if (r[1] > 1) return std::nullopt;
  // A kind byte outside 1 to 3 matches no case and ends at the last return; fields that a kind
  // does not use are not checked.
  switch (e.kind) {
    case InputKind::Pointer:
      if (e.x >= kBoardPixels || e.y >= kBoardPixels) return std::nullopt;
      return e;
    case InputKind::Button:
      if (e.code >= kInputButtons) return std::nullopt;
      return e;
    case InputKind::Key:
      if (e.code >= kInputKeyCodes) return std::nullopt;
      return e;
  }
  return std::nullopt;
}

InputWriter::~InputWriter() {
  if (fd_ >= 0) ::close(fd_);
}

bool InputWriter::Open(const std::string& path, std::string* error) {
  if (fd_ >= 0) ::close(fd_);
  // Read and write: the FIFO stays whole while no reader has it open (Linux).
  fd_ = OpenFifo(path, O_RDWR, error);
  queued_.clear();
  sent_ = 0;
  return fd_ >= 0;
}

void InputWriter::Send(const InputEvent& event) {
  if (fd_ < 0) return;
  const auto record = EncodeInput(event);
  queued_.insert(queued_.end(), record.begin(), record.end());
  Flush();
}

bool InputWriter::Flush() {
  while (fd_ >= 0 && sent_ < queued_.size()) {
    const ssize_t n = ::write(fd_, queued_.data() + sent_, queued_.size() - sent_);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // the pipe is full: the rest waits for the next Flush
    // A partial write just moves sent_: with 24 bytes queued and 16 taken, the next write starts
    // at byte 16.
    sent_ += static_cast<size_t>(n);
  }
  if (sent_ == queued_.size()) {
    queued_.clear();
    sent_ = 0;
  }
  return queued_.empty();
}

InputReader::~InputReader() {
  if (fd_ >= 0) ::close(fd_);
}

bool InputReader::Open(const std::string& path, std::string* error) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = OpenFifo(path, O_RDONLY, error);
  // Leftover bytes of an earlier FIFO must not be joined to the first record of the new one.
  begin_ = end_ = 0;
  return fd_ >= 0;
}

std::optional<InputEvent> InputReader::Next() {
  for (;;) {
    if (end_ - begin_ < kInputRecordBytes) {
      if (fd_ < 0) return std::nullopt;
      // A record cut by a partial write keeps its first bytes at the front.
      std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
      end_ -= begin_;
      begin_ = 0;
      // At most 7 bytes are left over here, so the 512-byte buffer has room for at least 505 more.
      const ssize_t n = ::read(fd_, buffer_.data() + end_, buffer_.size() - end_);
      if (n <= 0) return std::nullopt;  // nothing waits (or no writer has it open now)
      end_ += static_cast<size_t>(n);
      if (end_ < kInputRecordBytes) return std::nullopt;
    }
    const std::optional<InputEvent> event = DecodeInput(buffer_.data() + begin_);
    begin_ += kInputRecordBytes;
    if (event) return event;
    // A bad record still uses up its 8 bytes, so the next one is read from its own boundary.
    ++skipped_;
  }
}

}  // namespace vidi
