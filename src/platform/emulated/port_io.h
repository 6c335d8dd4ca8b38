// The ports of the emulated machine, as the native driver reaches them: the
// machine's I/O bus implements this interface.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vidi {

class PortIo {
 public:
  virtual ~PortIo() = default;
  virtual uint8_t In(uint16_t port) = 0;
  virtual void Out(uint16_t port, uint8_t value) = 0;
  // The same accesses as SendPolledWord and ReceivePolledWord make through In
  // and Out; a bus that can make them without three calls overrides these.
  virtual void SendWord(uint16_t w) { SendPolledWord(*this, w); }
  virtual uint16_t ReceiveWord() { return ReceivePolledWord(*this); }
  // Words sent one after another, each as SendWord sends it; a bus that can
  // take several in one call overrides this.
  static constexpr bool kSendsWordsTogether = true;
  virtual void SendWords(const uint16_t* words, size_t n) {
    for (size_t i = 0; i < n; ++i) SendWord(words[i]);
  }
};

}  // namespace vidi
