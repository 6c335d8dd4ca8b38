#include "controller/link.h"

#include "controller/commands.h"

namespace vidi {

void SendWord(Driver& d, uint16_t w) { d.io.ports.SendWord(w); }

// The wait is unbounded: the controller is the only one who can end it.
uint16_t ReceiveWord(Driver& d) {
  PortIo& ports = d.io.ports;
  while ((ports.In(kControlPort) & kStatusNoWordWaiting) != 0) {
  }
  const uint8_t low = ports.In(kDataPortLow);
  const uint8_t high = ports.In(kDataPortHigh);
  return static_cast<uint16_t>(high << 8 | low);
}

void ResetSequence(Driver& d) {
  d.io.ports.Out(kControlPort, kControlReset);
  SendWord(d, kCommandInit);
  ForgetAttributesChangedByReset(d);
}

}  // namespace vidi
