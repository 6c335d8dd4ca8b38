// Integer arithmetic for the filled shapes: square root, vector length and
// rounded scaling, exact to 16 and 32 bits.
#pragma once

#include <cstdint>

namespace vidi {

// Newton's iteration with a rounded-up mean: the g >= 1 with g(g - 1) <= N < g(g + 1).
uint16_t IntSqrt(uint32_t n);
// IntSqrt(x^2 + y^2).
uint16_t Hypot(int16_t x, int16_t y);
// a * b / c rounded to nearest, halves away from zero.
int16_t ScaleRounded(int16_t a, uint16_t b, uint16_t c);

}  // namespace vidi
