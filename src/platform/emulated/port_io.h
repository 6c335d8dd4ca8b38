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
};

}  // namespace vidi
