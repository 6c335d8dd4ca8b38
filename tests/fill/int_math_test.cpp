// Square root, vector length and rounded scaling of the filled shapes.
#include <cstdint>

#include <gtest/gtest.h>

#include "fill/int_math.h"

namespace vidi {
namespace {

// The root's defining property: g >= 1 and g(g - 1) <= n < g(g + 1).
bool IsRoot(uint32_t n, uint16_t g) {
  const uint64_t k = g;
  return g >= 1 && k * (k - 1) <= n && n < k * (k + 1);
}

TEST(IntMath, IntSqrtExamples) {
  const struct {
    uint32_t n;
    uint16_t root;
  } cases[] = {{0, 1},         {1, 1},         {2, 2},          {3, 2},
               {6, 3},         {12, 4},        {40000, 200},    {48620, 221},
               {65535, 256},   {65536, 256},   {1073709055, 32767}};
  for (const auto& c : cases) EXPECT_EQ(IntSqrt(c.n), c.root) << c.n;
}

// Every radicand below 2^20, the two neighbours of every k(k - 1) and k(k + 1)
// up to the limit, and a spread of values across the whole range.
TEST(IntMath, IntSqrtIsTheRoundedRootBelowTheLimit) {
  constexpr uint32_t kLimit = 1073709056;  // 32767 * 32768
  for (uint32_t n = 0; n < (1u << 20); ++n) ASSERT_TRUE(IsRoot(n, IntSqrt(n))) << n;
  for (uint32_t k = 1; k <= 32767; ++k) {
    for (uint32_t edge : {k * (k - 1), k * (k + 1)}) {
      for (uint32_t n : {edge - 1, edge, edge + 1})
        if (n < kLimit) {
          ASSERT_TRUE(IsRoot(n, IntSqrt(n))) << n;
        }
    }
  }
  uint32_t x = 12345;
  for (int i = 0; i < 200000; ++i) {
    x = x * 1664525u + 1013904223u;
    const uint32_t n = x % kLimit;
    ASSERT_TRUE(IsRoot(n, IntSqrt(n))) << n;
  }
}

// Radicands from the limit on: the 16-bit quotient would overflow; the root
// stays a close lower estimate that only grows with n.
TEST(IntMath, IntSqrtOfLargeRadicandsIsCapped) {
  EXPECT_EQ(IntSqrt(1073709056), 32768);
  EXPECT_EQ(IntSqrt(1073741824), 32768);
  uint16_t last = 32768;
  for (uint64_t n = 1073709056; n <= 0xFFFFFFFFu; n += 9999991) {
    const uint16_t g = IntSqrt(static_cast<uint32_t>(n));
    const uint64_t k = g;
    ASSERT_LE(k * (k - 1), n) << n;
    ASSERT_GE((k + 2) * (k + 2), n) << n;
    ASSERT_GE(g, last) << n;
    last = g;
  }
  const uint16_t top = IntSqrt(0xFFFFFFFFu);
  EXPECT_GE(top, 65530);
  EXPECT_LE(top, 65535);
}

TEST(IntMath, Hypot) {
  const struct {
    int16_t x, y;
    uint16_t length;
  } cases[] = {{3, 4, 5}, {-3, 4, 5}, {1, 1, 2}, {0, 0, 1}, {0, -100, 100}, {100, 0, 100},
               {-32768, 0, 32768}, {23170, 23170, 32767}};
  for (const auto& c : cases) EXPECT_EQ(Hypot(c.x, c.y), c.length) << c.x << " " << c.y;
}

TEST(IntMath, ScaleRounded) {
  const struct {
    int16_t a;
    uint16_t b, c;
    int16_t result;
  } cases[] = {
      {7, 10, 4, 18},   {-7, 10, 4, -18}, {1, 1, 2, 1},      {-1, 1, 2, -1},     {1, 1, 3, 0},
      {2, 1, 3, 1},     {0, 9, 5, 0},     {100, 10, 100, 10}, {100, 14, 100, 14}, {-100, 14, 100, -14},
      {32767, 32767, 32767, 32767},
      // Misuse: a zero divisor, or a quotient beyond 16 bits, saturates.
      {5, 3, 0, 32767}, {-5, 3, 0, -32767}, {0, 3, 0, 0}, {30000, 30000, 1, 32767}, {-30000, 30000, 1, -32767},
  };
  for (const auto& c : cases) EXPECT_EQ(ScaleRounded(c.a, c.b, c.c), c.result) << c.a << " " << c.b << " " << c.c;
}

}  // namespace
}  // namespace vidi
