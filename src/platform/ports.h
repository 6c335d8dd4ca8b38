// Byte-wide I/O port access, the driver's only path to the VIDI controller.
#pragma once

#include <cstdint>

namespace vidi {

constexpr uint16_t kDataPortLow = 0x2E4;
constexpr uint16_t kDataPortHigh = 0x2E5;
constexpr uint16_t kControlPort = 0x2E6;

// Status byte bits read from the control port.
constexpr uint8_t kStatusAcceptsWord = 0x40;  // set: the controller takes the next word
constexpr uint8_t kStatusNoWordWaiting = 0x80;  // clear: a word can be read

class PortIo {
 public:
  virtual ~PortIo() = default;
  virtual uint8_t In(uint16_t port) = 0;
  virtual void Out(uint16_t port, uint8_t value) = 0;
};

}  // namespace vidi
