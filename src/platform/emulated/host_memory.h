// The emulated machine's real-mode memory: 1 MiB of bytes reached through far
// pointers. Everything the driver shares with the host lives here: the host's
// records, the loaded image and the driver's two memory blocks.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/far_ptr.h"

namespace vidi {

class HostMemory {
 public:
  static constexpr uint32_t kSize = 1u << 20;

  HostMemory() : bytes_(kSize, 0) {}

  uint8_t Read8(FarPtr p) const { return bytes_[Linear(p)]; }
  void Write8(FarPtr p, uint8_t value) {
    uint32_t a = Linear(p);
    if (writeLog_) [[unlikely]] Log(a);
    bytes_[a] = value;
  }

  // Words are little-endian; the high byte is at offset + 1 in the same segment.
  uint16_t Read16(FarPtr p) const {
    return static_cast<uint16_t>(Read8(p) | (Read8(Advance(p, 1)) << 8));
  }
  void Write16(FarPtr p, uint16_t value) {
    const uint32_t low = Linear(p), high = Linear(Advance(p, 1));
    if (writeLog_) [[unlikely]] {
      Log(low);
      Log(high);
    }
    uint8_t* const bytes = bytes_.data();
    bytes[low] = static_cast<uint8_t>(value);
    bytes[high] = static_cast<uint8_t>(value >> 8);
  }

  // A far pointer stored as offset word, then segment word.
  FarPtr ReadFar(FarPtr p) const { return FarPtr{Read16(Advance(p, 2)), Read16(p)}; }
  void WriteFar(FarPtr p, FarPtr value) {
    Write16(p, value.offset);
    Write16(Advance(p, 2), value.segment);
  }

  // Every byte back to 0, as at power-on.
  void Clear() { std::fill(bytes_.begin(), bytes_.end(), uint8_t{0}); }

  // Direct access by linear address, for loaders, tests and screenshots of memory.
  uint8_t& At(uint32_t linear) { return bytes_[linear & (kSize - 1)]; }
  uint8_t At(uint32_t linear) const { return bytes_[linear & (kSize - 1)]; }
  const std::vector<uint8_t>& Bytes() const { return bytes_; }

  // While a log is attached, every byte written through Write8 records its linear
  // address: the host uses it to report what a call wrote and to check where.
  void AttachWriteLog(std::vector<uint32_t>* log) { writeLog_ = log; }

 private:
  // Out of line, so that a write without a log stays small enough to inline.
  [[gnu::noinline, gnu::cold]] void Log(uint32_t linear) { writeLog_->push_back(linear); }

  std::vector<uint8_t> bytes_;
  std::vector<uint32_t>* writeLog_ = nullptr;
};

}  // namespace vidi
