#include "host/frame_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstring>

#include "host/screenshot.h"

namespace vidi {
namespace {

FrameHeader& Header(uint8_t* map) { return *reinterpret_cast<FrameHeader*>(map); }

// The sequence word is shared with another process: read and written whole, in order.
std::atomic_ref<uint32_t> SequenceOf(uint8_t* map) { return std::atomic_ref<uint32_t>(Header(map).sequence); }

std::string Failure(const std::string& what, const std::string& path) {
  return what + " '" + path + "': " + std::strerror(errno);
}

}  // namespace

FrameWriter::~FrameWriter() { Close(); }

bool FrameWriter::Open(const std::string& path, std::string* error) {
  Close();
  // Not truncated: a viewer that has the file mapped keeps it, and sees the new frames.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    if (error) *error = Failure("cannot create frame file", path);
    return false;
  }
  if (::ftruncate(fd, static_cast<off_t>(kFrameFileBytes)) != 0) {
    if (error) *error = Failure("cannot size frame file", path);
    ::close(fd);
    return false;
  }
  void* map = ::mmap(nullptr, kFrameFileBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  ::close(fd);
  if (map == MAP_FAILED) {
    if (error) *error = Failure("cannot map frame file", path);
    return false;
  }
  map_ = static_cast<uint8_t*>(map);
  FrameHeader& h = Header(map_);
  // A file left by an earlier writer keeps its sequence running (made even,
  // had that writer stopped inside a frame), so its readers carry on.
  std::atomic_ref<uint32_t>(h.closed).store(0, std::memory_order_relaxed);
  std::atomic_ref<uint32_t> sequence = SequenceOf(map_);
  sequence.store((sequence.load(std::memory_order_relaxed) + 1) & ~1u, std::memory_order_release);
  h.headerBytes = sizeof(FrameHeader);
  h.width = kBoardSize;
  h.height = kBoardSize;
  const auto palette = ScreenPalette();
  for (size_t c = 0; c < palette.size(); ++c) std::memcpy(h.palette[c], palette[c].data(), 3);
  // The magic goes in last, so that a reader never takes a half-made header for a frame file.
  std::atomic_thread_fence(std::memory_order_release);
  std::memcpy(h.magic, kFrameMagic, sizeof kFrameMagic);
  return true;
}

template <typename RowOf> void FrameWriter::PublishRows(RowOf rowOf) {
  if (!map_) return;
  std::atomic_ref<uint32_t> sequence = SequenceOf(map_);
  const uint32_t before = sequence.load(std::memory_order_relaxed);
  sequence.store(before + 1, std::memory_order_relaxed);
  std::atomic_thread_fence(std::memory_order_release);
  uint8_t* lines = map_ + sizeof(FrameHeader);
  for (int y = 0; y < kBoardSize; ++y) std::memcpy(lines + size_t{kBoardSize} * y, rowOf(kBoardSize - 1 - y), kBoardSize);
  ++Header(map_).frames;
  sequence.store(before + 2, std::memory_order_release);
}

void FrameWriter::Publish(const Board& board) {
  PublishRows([&](int row) { return board.RowPixels(row); });
}

void FrameWriter::Publish(std::span<const uint8_t> picture) {
  PublishRows([&](int row) { return &picture[static_cast<size_t>(row) * kBoardSize]; });
}

void FrameWriter::Close() {
  if (!map_) return;
  // The sequence moves on with the flag, so a reader that waits for a new
  // sequence number learns that the writer has finished.
  std::atomic_ref<uint32_t> sequence = SequenceOf(map_);
  const uint32_t before = sequence.load(std::memory_order_relaxed);
  sequence.store(before + 1, std::memory_order_relaxed);
  std::atomic_thread_fence(std::memory_order_release);
  std::atomic_ref<uint32_t>(Header(map_).closed).store(1, std::memory_order_relaxed);
  sequence.store(before + 2, std::memory_order_release);
  ::msync(map_, kFrameFileBytes, MS_ASYNC);
  ::munmap(map_, kFrameFileBytes);
  map_ = nullptr;
}

// The reader reads the file with pread instead of mapping it: a file cut short
// under a mapping faults the process that touches the lost pages, while a read
// just comes back short.
FrameReader::~FrameReader() {
  if (fd_ >= 0) ::close(fd_);
}

bool FrameReader::Open(const std::string& path, std::string* error) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  // Opened without waiting, whatever the path names (a FIFO would block an
  // open until a writer came), and then taken only if it is a regular file.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    if (error) *error = Failure("cannot open frame file", path);
    return false;
  }
  struct stat st {};
  if (::fstat(fd, &st) == 0 && !S_ISREG(st.st_mode)) {
    if (error) *error = "'" + path + "' is not a VIDI frame file (not a regular file)";
    ::close(fd);
    return false;
  }
  if (::fstat(fd, &st) != 0 || static_cast<size_t>(st.st_size) != kFrameFileBytes) {
    if (error) *error = "'" + path + "' is not a VIDI frame file (its size is not " +
                        std::to_string(kFrameFileBytes) + " bytes)";
    ::close(fd);
    return false;
  }
  FrameHeader h{};
  if (::pread(fd, &h, sizeof h, 0) != static_cast<ssize_t>(sizeof h) ||
      std::memcmp(h.magic, kFrameMagic, sizeof kFrameMagic) != 0 || h.headerBytes != sizeof(FrameHeader) ||
      h.width != kBoardSize || h.height != kBoardSize) {
    if (error) *error = "'" + path + "' is not a VIDI frame file";
    ::close(fd);
    return false;
  }
  fd_ = fd;
  return true;
}

uint32_t FrameReader::Sequence() const {
  uint32_t sequence = 0;
  if (fd_ < 0 || ::pread(fd_, &sequence, sizeof sequence, offsetof(FrameHeader, sequence)) != sizeof sequence)
    return 0;
  return sequence;
}

bool FrameReader::Read(Frame& frame) const {
  if (fd_ < 0) return false;
  FrameHeader h{};
  if (::pread(fd_, &h, sizeof h, 0) != static_cast<ssize_t>(sizeof h) || (h.sequence & 1)) return false;
  frame.pixels.resize(size_t{kBoardSize} * kBoardSize);
  if (::pread(fd_, frame.pixels.data(), frame.pixels.size(), sizeof(FrameHeader)) !=
      static_cast<ssize_t>(frame.pixels.size()))
    return false;
  // Taken only if the writer did not start another frame meanwhile.
  if (Sequence() != h.sequence) return false;
  for (size_t c = 0; c < frame.palette.size(); ++c) std::memcpy(frame.palette[c].data(), h.palette[c], 3);
  frame.frames = h.frames;
  frame.closed = h.closed != 0;
  frame.sequence = h.sequence;
  return true;
}

}  // namespace vidi
