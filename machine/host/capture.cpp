/*
 * Writes and reads captures: a header, then records of a time step, a direction, a port offset and
 * a byte. CaptureEncoder turns times into steps from the record before and CaptureReader::Next
 * adds them up again, so records must be read in order from the first. CaptureWriter sends its
 * buffer to a descriptor and keeps the first error until it is opened anew. CaptureReader takes a
 * file, standard input or bytes in memory through one buffer, which Fill tops up and ReadHeader
 * and Next consume.
 */
#include "host/capture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "driver/bytes.h"

namespace vidi {
namespace {

// Both the size of one read and how many consumed bytes Fill lets gather before it drops them.
constexpr size_t kReadBytes = 64 * 1024;

// Writes all of `bytes`; 0, or the reason it could not.
int WriteAll(int fd, const char* bytes, size_t n) {
  while (n > 0) {
    const ssize_t done = ::write(fd, bytes, n);
    if (done < 0 && errno == EINTR) continue;
    // A write that takes 0 bytes sets no errno and could repeat for ever, so it counts as EIO.
    if (done <= 0) return done < 0 ? errno : EIO;
    bytes += done;
    n -= static_cast<size_t>(done);
  }
  return 0;
}

}  // namespace

std::string EncodeCaptureHeader(const CaptureHeader& header) {
  // The length is stored in 16 bits, so a longer name is cut to 65535 bytes to keep the two in
  // agreement.
  const std::string_view recorder = std::string_view(header.recorder).substr(0, 0xFFFF);
  std::string out(kCaptureMagic, sizeof kCaptureMagic);
  Append16(out, header.version);
  Append16(out, header.firstPort);
  Append16(out, static_cast<uint16_t>(recorder.size()));
  // Fills bytes 14 and 15, which ReadHeader does not look at; the name starts at byte 16.
  Append16(out, 0);
  out += recorder;
  return out;
}

// First byte: the step in bits 7..3 (kCaptureLongStep: the step follows the
// byte, in LEB128), the direction in bit 2 (1 write), the offset in bits 1..0;
// then the byte.
void CaptureEncoder::Append(const CaptureRecord& r, std::string& out) {
  // A time before the latest one gives step 0 and leaves last_ alone: after 100, the times 90 and
  // 105 give the steps 0 and 5.
  const uint64_t step = r.time > last_ ? r.time - last_ : 0;
  last_ = std::max(last_, r.time);
  const uint8_t field = step < kCaptureLongStep ? static_cast<uint8_t>(step) : kCaptureLongStep;
  out += static_cast<char>(field << 3 | (r.write ? 4 : 0) | (r.offset & 3));
  out += static_cast<char>(r.value);
  if (field != kCaptureLongStep) return;
  // Nine bytes of 7 bits hold 63 bits, the most Next accepts, hence the limit. A step of 300 goes
  // out low bits first, as 0xAC (44 with the bit for more to come) and 0x02: 44 + 2 * 128.
  uint64_t rest = std::min<uint64_t>(step, (uint64_t{1} << 63) - 1);
  do {
    const uint8_t low = rest & 0x7F;
    rest >>= 7;
    out += static_cast<char>(rest != 0 ? low | 0x80 : low);
  } while (rest != 0);
}

// ---- the writer ----------------------------------------------------------------

CaptureWriter::~CaptureWriter() { Close(nullptr); }

bool CaptureWriter::Open(const std::string& path, const CaptureHeader& header, std::string* error) {
  Close(nullptr);
  error_ = 0;
  records_ = 0;
  encoder_ = CaptureEncoder{};
  buffer_.clear();
  int fd = -1;
  if (path == "-") {
    // A duplicate, so that Close can close it and leave standard output itself open.
    fd = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
  } else {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
      if (error) *error = std::strerror(EISDIR);
      return false;
    }
    // A FIFO or a device takes the bytes as they come; a file is emptied.
    const bool regular = ::stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode);
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOCTTY | O_CLOEXEC | (regular ? O_TRUNC : 0), 0666);
  }
  if (fd < 0) {
    if (error) *error = std::strerror(errno);
    return false;
  }
  fd_ = fd;
  buffer_.reserve(kBufferBytes + 16);
  buffer_ = EncodeCaptureHeader(header);
  // The header goes out at once, so a destination that takes no bytes fails in Open and not at
  // some later record.
  Flush();
  if (Failed()) {
    if (error) *error = Error();
    return false;
  }
  return true;
}

void CaptureWriter::Flush() {
  if (fd_ < 0 || buffer_.empty()) return;
  const int why = WriteAll(fd_, buffer_.data(), buffer_.size());
  buffer_.clear();
  if (why == 0) return;
  // The descriptor is given up with the first failure: later flushes do nothing, and no bytes land
  // behind a gap.
  error_ = why;
  ::close(fd_);
  fd_ = -1;
}

bool CaptureWriter::Close(std::string* error) {
  if (fd_ >= 0) {
    Flush();
    // Flush may have closed the descriptor already, so it is tested again. Some file systems
    // report a failed write only on closing; an error found earlier is kept as the cause.
    if (fd_ >= 0 && ::close(fd_) != 0 && error_ == 0) error_ = errno;
    fd_ = -1;
  }
  if (error_ != 0 && error) *error = Error();
  return error_ == 0;
}

std::string CaptureWriter::Error() const { return error_ != 0 ? std::strerror(error_) : ""; }

// ---- the reader ----------------------------------------------------------------

CaptureReader::~CaptureReader() {
  if (fd_ >= 0) ::close(fd_);
}

bool CaptureReader::LooksLikeCapture(std::string_view start) {
  return start.substr(0, sizeof kCaptureMagic) == std::string_view(kCaptureMagic, sizeof kCaptureMagic);
}

bool CaptureReader::Fail(const std::string& why) {
  problem_ = why;
  return false;
}

bool CaptureReader::Open(const std::string& path) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = path == "-" ? ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0) : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) return Fail(std::strerror(errno));
  struct stat st {};
  // Opening a directory for reading succeeds, so it has to be turned away here.
  if (::fstat(fd_, &st) == 0 && S_ISDIR(st.st_mode)) return Fail(std::strerror(EISDIR));
  memory_ = false;
  return ReadHeader();
}

bool CaptureReader::OpenBytes(std::string_view bytes) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  memory_ = true;
  // A copy, so the caller's bytes need not outlive this call.
  buffer_.assign(bytes.begin(), bytes.end());
  return ReadHeader();
}

bool CaptureReader::Fill(size_t n) {
  while (buffer_.size() - pos_ < n) {
    if (memory_ || fd_ < 0) return false;
    // Fewer than n bytes are unread at this point, so little has to move. offset_ gains what pos_
    // loses, which keeps their sum the position in the input.
    if (pos_ >= kReadBytes) {  // what was read goes before more is read
      buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<ptrdiff_t>(pos_));
      offset_ += pos_;
      pos_ = 0;
    }
    const size_t had = buffer_.size();
    buffer_.resize(had + kReadBytes);
    ssize_t got;
    do {
      got = ::read(fd_, buffer_.data() + had, kReadBytes);
    } while (got < 0 && errno == EINTR);
    buffer_.resize(had + static_cast<size_t>(std::max<ssize_t>(got, 0)));
    if (got < 0) {
      problem_ = std::string("cannot read: ") + std::strerror(errno);
      return false;
    }
    if (got == 0) return false;
  }
  return true;
}

bool CaptureReader::ReadHeader() {
  pos_ = 0;
  offset_ = 0;
  count_ = 0;
  time_ = 0;
  malformed_ = false;
  problem_.clear();
  if (!memory_) buffer_.clear();
  const bool whole = Fill(kCaptureHeaderBytes);
  if (!problem_.empty()) return false;
  const std::string_view start(reinterpret_cast<const char*>(buffer_.data()), buffer_.size());
  if (!LooksLikeCapture(start)) {
    // Input that ends inside the magic, such as "VID", is a capture cut short; "abc" or nothing at
    // all is no capture.
    const bool prefix = !start.empty() && std::string_view(kCaptureMagic, sizeof kCaptureMagic).starts_with(start);
    return Fail(prefix ? "the capture's header is cut short" : "not a capture (it does not start with VIDICAPT)");
  }
  if (!whole) return Fail("the capture's header is cut short");
  const uint8_t* h = buffer_.data();
  header_.version = Load16(h + 8);
  header_.firstPort = Load16(h + 10);
  const uint16_t recorderBytes = Load16(h + 12);
  if (header_.version != kCaptureVersion)
    return Fail("a capture of version " + std::to_string(header_.version) + "; this vidi reads version " +
                std::to_string(kCaptureVersion));
  if (!Fill(kCaptureHeaderBytes + recorderBytes)) return Fail("the capture's header is cut short");
  // The Fill above may have moved the buffer, so its address is taken afresh and not from h.
  header_.recorder.assign(reinterpret_cast<const char*>(buffer_.data()) + kCaptureHeaderBytes, recorderBytes);
  pos_ = kCaptureHeaderBytes + recorderBytes;
  return true;
}

CaptureReader::Status CaptureReader::Next(CaptureRecord& r) {
  if (malformed_) return Status::Malformed;
  const uint64_t number = count_ + 1;
  const auto where = [&] {
    return "record " + std::to_string(number) + " (byte " + std::to_string(offset_ + pos_) + ")";
  };
  const auto cut = [&] {
    if (problem_.empty() || problem_.rfind("cannot read", 0) != 0)
      problem_ = "the capture is cut short in " + where() + ": read up to record " + std::to_string(count_);
    return Status::Cut;
  };
  const auto malformed = [&](const std::string& why) {
    malformed_ = true;
    problem_ = where() + ": " + why;
    return Status::Malformed;
  };
  problem_.clear();
  // No byte left is a proper end, one byte left is a cut record, and a failed read counts as a cut
  // with its own reason. None of these moves pos_, so a call made after more bytes have arrived
  // tries the same record again.
  if (!Fill(2)) return buffer_.size() == pos_ && problem_.empty() ? Status::End : cut();
  const uint8_t first = buffer_[pos_];
  const uint8_t offset = first & 3;
  if (offset >= kCaptureOffsets) return malformed("offset 3 is no port of the controller");
  uint64_t step = first >> 3;
  // The value stands before the bytes of a long step, so those start at 2, and size grows with
  // each one read.
  size_t size = 2;
  if (step == kCaptureLongStep) {
    step = 0;
    for (size_t i = 0;; ++i) {
      if (i == kCaptureMaxStepBytes) return malformed("its time step runs past 9 bytes");
      if (!Fill(size + 1)) return cut();
      const uint8_t b = buffer_[pos_ + size++];
      step |= uint64_t{b & 0x7Fu} << (7 * i);
      if ((b & 0x80) == 0) break;
    }
  }
  // Unsigned addition wraps, so a sum below the old time means overflow. Time, position and count
  // change only after this last check, so a record is taken whole or not at all.
  if (time_ + step < time_) return malformed("its time runs past 2^64 microseconds");
  time_ += step;
  r.time = time_;
  r.offset = offset;
  r.write = (first & 4) != 0;
  r.value = buffer_[pos_ + 1];
  pos_ += size;
  ++count_;
  return Status::Record;
}

}  // namespace vidi
