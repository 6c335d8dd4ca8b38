// 16-bit integer arithmetic as the driver does it: sums and differences wrap
// modulo 2^16, products that need it are 32-bit, every division says how it rounds.
// Nothing here has undefined behaviour for any input.
#pragma once

#include <cstdint>

namespace vidi {

constexpr int16_t S16(uint32_t v) { return static_cast<int16_t>(static_cast<uint16_t>(v)); }
constexpr uint16_t U16(int32_t v) { return static_cast<uint16_t>(v); }

// Wrapping sum, difference and negation of signed 16-bit values.
constexpr int16_t Add16(int16_t a, int16_t b) {
  return S16(static_cast<uint32_t>(static_cast<uint16_t>(a)) + static_cast<uint16_t>(b));
}
constexpr int16_t Sub16(int16_t a, int16_t b) {
  return S16(static_cast<uint32_t>(static_cast<uint16_t>(a)) - static_cast<uint16_t>(b));
}
constexpr int16_t Neg16(int16_t a) { return Sub16(0, a); }

// Low 16 bits of a 16 x 16 product.
constexpr int16_t Mul16(int16_t a, int16_t b) {
  return S16(static_cast<uint32_t>(static_cast<uint16_t>(a)) * static_cast<uint16_t>(b));
}
constexpr uint16_t MulU16(uint16_t a, uint16_t b) {
  return static_cast<uint16_t>(static_cast<uint32_t>(a) * b);
}

// Full 32-bit products.
constexpr int32_t MulS32(int16_t a, int16_t b) { return static_cast<int32_t>(a) * b; }
constexpr uint32_t MulU32(uint16_t a, uint16_t b) { return static_cast<uint32_t>(a) * b; }

// Absolute value kept in 16 bits (|-32768| wraps to -32768, as on the CPU).
constexpr int16_t Abs16(int16_t a) { return a < 0 ? Neg16(a) : a; }

// Signed 32-bit division truncating toward zero; a zero divisor or the one
// overflowing quotient give 0 instead of a trap.
constexpr int32_t DivTrunc32(int32_t a, int32_t b) {
  if (b == 0 || (a == INT32_MIN && b == -1)) return 0;
  return a / b;
}

// Unsigned 16-bit division truncating; a zero divisor gives 0 instead of a trap.
constexpr uint16_t DivU16(uint16_t a, uint16_t b) { return b == 0 ? 0 : static_cast<uint16_t>(a / b); }

}  // namespace vidi
