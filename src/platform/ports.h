// Byte-wide I/O port access, the driver's only path to the VIDI controller:
// PortIo::In(port) and PortIo::Out(port, value), PortIo::SendWord(word) and
// PortIo::ReceiveWord(), the accesses of one word sent or received, and
// PortIo::SendWords(words, n), those of n words sent one after another. The
// native build reaches the emulated board through a virtual interface; the
// DOS image uses IN and OUT.
#pragma once

#include <cstdint>

namespace vidi {

constexpr uint16_t kDataPortLow = 0x2E4;
constexpr uint16_t kDataPortHigh = 0x2E5;
constexpr uint16_t kControlPort = 0x2E6;

// Status byte bits read from the control port.
constexpr uint8_t kStatusAcceptsWord = 0x40;  // set: the controller takes the next word
constexpr uint8_t kStatusNoWordWaiting = 0x80;  // clear: a word can be read

// One word sent: the status polled until the controller accepts a word, then
// its low byte to the low data port and its high byte to the high one, back to
// back. The wait is unbounded: only the controller can end it.
template <typename Ports> void SendPolledWord(Ports& ports, uint16_t w) {
  while ((ports.In(kControlPort) & kStatusAcceptsWord) == 0) {
  }
  ports.Out(kDataPortLow, static_cast<uint8_t>(w));
  ports.Out(kDataPortHigh, static_cast<uint8_t>(w >> 8));
}

// One word received: the status polled until a word is waiting, then its low
// byte from the low data port and its high byte from the high one. Unbounded
// as the send is.
template <typename Ports> uint16_t ReceivePolledWord(Ports& ports) {
  while ((ports.In(kControlPort) & kStatusNoWordWaiting) != 0) {
  }
  const uint8_t low = ports.In(kDataPortLow);
  const uint8_t high = ports.In(kDataPortHigh);
  return static_cast<uint16_t>(high << 8 | low);
}

}  // namespace vidi

#if defined(VIDI_REAL_MODE)
#include "platform/realmode/port_io.h"
#else
#include "platform/emulated/port_io.h"
#endif
