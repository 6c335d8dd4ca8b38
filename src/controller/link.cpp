#include "controller/link.h"

#include "controller/commands.h"

namespace vidi {

void SendWord(Driver& d, uint16_t w) { d.io.ports.SendWord(w); }

uint16_t ReceiveWord(Driver& d) { return d.io.ports.ReceiveWord(); }

void ResetSequence(Driver& d) {
  d.io.ports.Out(kControlPort, kControlReset);
  SendWord(d, kCommandInit);
  ForgetAttributesChangedByReset(d);
}

}  // namespace vidi
