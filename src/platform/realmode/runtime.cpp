// The few library routines the compiler calls on its own in a freestanding
// image: block moves and fills, abs and 64-bit division. The system's libraries are
// 32-bit protected-mode code and cannot be linked into a real-mode image.
#include <cstddef>
#include <cstdint>

extern "C" {

void* memcpy(void* dest, const void* src, size_t n) {
  auto* d = static_cast<unsigned char*>(dest);
  const auto* s = static_cast<const unsigned char*>(src);
  while (n-- > 0) *d++ = *s++;
  return dest;
}

void* memmove(void* dest, const void* src, size_t n) {
  auto* d = static_cast<unsigned char*>(dest);
  const auto* s = static_cast<const unsigned char*>(src);
  if (d < s) {
    while (n-- > 0) *d++ = *s++;
  } else {
    while (n-- > 0) d[n] = s[n];
  }
  return dest;
}

void* memset(void* dest, int value, size_t n) {
  auto* d = static_cast<unsigned char*>(dest);
  while (n-- > 0) *d++ = static_cast<unsigned char>(value);
  return dest;
}

int memcmp(const void* a, const void* b, size_t n) {
  const auto* x = static_cast<const unsigned char*>(a);
  const auto* y = static_cast<const unsigned char*>(b);
  for (; n > 0; --n, ++x, ++y)
    if (*x != *y) return *x < *y ? -1 : 1;
  return 0;
}

int abs(int v) { return v < 0 ? -v : v; }

size_t strlen(const char* s) {
  size_t n = 0;
  while (s[n] != 0) ++n;
  return n;
}

// EDX:EAX divided by a 32-bit divisor with the 386's DIV; the caller keeps the
// high word below the divisor, so the quotient fits in 32 bits.
static uint32_t Divide64By32(uint32_t high, uint32_t low, uint32_t divisor, uint32_t* remainder) {
  uint32_t quotient;
  asm("divl %4" : "=a"(quotient), "=d"(*remainder) : "a"(low), "d"(high), "rm"(divisor) : "cc");
  return quotient;
}

// Unsigned 64-bit division: two hardware divisions when the divisor fits in 32
// bits (always, for the driver's own quotients), else shifting and subtracting,
// one quotient bit a step.
static uint64_t DivideUnsigned(uint64_t n, uint64_t d, uint64_t* remainder) {
  if (d >> 32 == 0) {
    uint32_t r;
    const uint32_t high = Divide64By32(0, static_cast<uint32_t>(n >> 32), static_cast<uint32_t>(d), &r);
    const uint32_t low = Divide64By32(r, static_cast<uint32_t>(n), static_cast<uint32_t>(d), &r);
    if (remainder) *remainder = r;
    return uint64_t{high} << 32 | low;
  }
  uint64_t q = 0;
  uint64_t r = 0;
  for (int bit = 63; bit >= 0; --bit) {
    r = (r << 1) | ((n >> bit) & 1);
    if (r >= d) {
      r -= d;
      q |= uint64_t{1} << bit;
    }
  }
  if (remainder) *remainder = r;
  return q;
}

static uint64_t Magnitude(int64_t v) { return v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v); }

uint64_t __udivdi3(uint64_t n, uint64_t d) { return DivideUnsigned(n, d, nullptr); }

uint64_t __umoddi3(uint64_t n, uint64_t d) {
  uint64_t r;
  DivideUnsigned(n, d, &r);
  return r;
}

// Signed division truncates toward zero; the remainder takes the dividend's sign.
int64_t __divdi3(int64_t n, int64_t d) {
  const uint64_t q = DivideUnsigned(Magnitude(n), Magnitude(d), nullptr);
  return static_cast<int64_t>((n < 0) != (d < 0) ? 0 - q : q);
}

int64_t __moddi3(int64_t n, int64_t d) {
  uint64_t r;
  DivideUnsigned(Magnitude(n), Magnitude(d), &r);
  return static_cast<int64_t>(n < 0 ? 0 - r : r);
}

}  // extern "C"
