// The ports of the emulated machine: the board, and the tap and guard in front
// of it, implement this interface.
#pragma once

#include <cstdint>

namespace vidi {

class PortIo {
 public:
  virtual ~PortIo() = default;
  virtual uint8_t In(uint16_t port) = 0;
  virtual void Out(uint16_t port, uint8_t value) = 0;
  // The same accesses as SendPolledWord makes through In and Out; a device
  // that can take them without three calls overrides this.
  virtual void SendWord(uint16_t w) { SendPolledWord(*this, w); }
};

}  // namespace vidi
