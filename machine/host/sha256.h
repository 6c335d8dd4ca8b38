// SHA-256 (FIPS 180-4), for the conformance pack's picture digests.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace vidi {

class Sha256 {
 public:
  Sha256();
  void Add(std::span<const uint8_t> bytes);
  // The digest of everything added; the object is spent afterwards.
  std::array<uint8_t, 32> Finish();

 private:
  void Block(const uint8_t* p);

  std::array<uint32_t, 8> state_;
  std::array<uint8_t, 64> block_{};
  size_t used_ = 0;      // bytes of block_ in use
  uint64_t length_ = 0;  // bytes added in all
};

// The digest of `bytes` as 64 lower-case hex digits.
std::string Sha256Hex(std::span<const uint8_t> bytes);

}  // namespace vidi
