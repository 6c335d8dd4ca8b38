// Byte-wide I/O port access, the driver's only path to the VIDI controller:
// PortIo::In(port) and PortIo::Out(port, value). The native build reaches the
// emulated board through a virtual interface; the DOS image uses IN and OUT.
#pragma once

#include <cstdint>

namespace vidi {

constexpr uint16_t kDataPortLow = 0x2E4;
constexpr uint16_t kDataPortHigh = 0x2E5;
constexpr uint16_t kControlPort = 0x2E6;

// Status byte bits read from the control port.
constexpr uint8_t kStatusAcceptsWord = 0x40;  // set: the controller takes the next word
constexpr uint8_t kStatusNoWordWaiting = 0x80;  // clear: a word can be read

}  // namespace vidi

#if defined(VIDI_REAL_MODE)
#include "platform/realmode/port_io.h"
#else
#include "platform/emulated/port_io.h"
#endif
