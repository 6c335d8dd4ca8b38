// PortIo in the DOS image: the CPU's IN and OUT instructions.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vidi {

class PortIo {
 public:
  uint8_t In(uint16_t port) {
    uint8_t value;
    asm volatile("inb %w1, %0" : "=a"(value) : "d"(port));
    return value;
  }
  void Out(uint16_t port, uint8_t value) { asm volatile("outb %0, %w1" : : "a"(value), "d"(port)); }
  void SendWord(uint16_t w) { SendPolledWord(*this, w); }
  uint16_t ReceiveWord() { return ReceivePolledWord(*this); }
  // The driver sends a command's words here with a call each (see SendWords
  // in controller/link.h): gathered first, they would only cost stack.
  static constexpr bool kSendsWordsTogether = false;
  void SendWords(const uint16_t* words, size_t n) {
    for (size_t i = 0; i < n; ++i) SendWord(words[i]);
  }
};

}  // namespace vidi
