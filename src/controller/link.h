// The port protocol of the VIDI controller: 16-bit words over two byte-wide data
// ports, paced by the status byte of the control port. Holds no state.
#pragma once

#include <cstdint>

#include "driver/driver.h"

namespace vidi {

// Waits until the controller accepts a word, then writes its low byte to the low
// data port and its high byte to the high data port, back to back.
void SendWord(Driver& d, uint16_t w);

// The words, each sent as SendWord sends it, in order: on ports that take
// several words in one call (the native build's bus), in one call.
template <typename... Words> void SendWords(Driver& d, Words... words) {
  if constexpr (PortIo::kSendsWordsTogether) {
    const uint16_t all[] = {static_cast<uint16_t>(words)...};
    d.platform.ports.SendWords(all, sizeof...(words));
  } else {
    (SendWord(d, static_cast<uint16_t>(words)), ...);
  }
}

// Waits until a word is waiting, then reads its low and its high byte.
uint16_t ReceiveWord(Driver& d);

// Resets the controller: the byte 1 to the control port, then command 0. The
// attribute cache then forgets what the reset changed.
void ResetSequence(Driver& d);

}  // namespace vidi
