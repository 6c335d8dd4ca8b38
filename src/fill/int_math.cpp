#include "fill/int_math.h"

#include "driver/arith.h"

namespace vidi {

// Below 32767 * 32768 every quotient N div g and every sum of the iteration fits
// 16 bits. For larger N the quotient is saturated at 0xFFFF (where a 16-bit
// division would overflow) and the sum is kept in 17 bits, so the guess still
// climbs toward the root, capped by the 14 passes.
uint16_t IntSqrt(uint32_t n) {
  uint32_t g = n >= 65536 ? 32768 : n >= 16384 ? 128 : n >= 1024 ? 32 : n >= 64 ? 8 : 2;
  uint32_t next = g;
  for (int pass = 0; pass < 14; ++pass) {
    uint32_t q = n / g;
    if (q > 0xFFFF) q = 0xFFFF;
    next = (q + g + 1) >> 1;
    if (next == 0) next = 1;
    if (next == g) break;
    g = next;
  }
  return static_cast<uint16_t>(next);
}

uint16_t Hypot(int16_t x, int16_t y) {
  return IntSqrt(static_cast<uint32_t>(MulS32(x, x)) + static_cast<uint32_t>(MulS32(y, y)));
}

// t = (2|a|) * b div c with 2|a| a 16-bit word. A quotient beyond 16 bits (b > c,
// or c = 0 with a != 0) saturates at 0xFFFF, and the rounded magnitude is capped
// at 32767, so misuse gives the largest value of the right sign instead of a trap.
int16_t ScaleRounded(int16_t a, uint16_t b, uint16_t c) {
  const uint16_t m = static_cast<uint16_t>(Abs16(a));
  const uint32_t num = MulU32(static_cast<uint16_t>(2u * m), b);
  uint32_t t = c == 0 ? (num == 0 ? 0 : 0xFFFF) : num / c;
  if (t > 0xFFFF) t = 0xFFFF;
  uint32_t mag = (t + 1) >> 1;
  if (mag > 32767) mag = 32767;
  const int16_t r = static_cast<int16_t>(mag);
  return a < 0 ? Neg16(r) : r;
}

}  // namespace vidi
