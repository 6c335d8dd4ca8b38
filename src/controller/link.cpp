/*
 * Forwards words to the platform's ports and resets the controller, adjusting the attribute cache
 * once the reset is sent.
 */
#include "controller/link.h"

#include "controller/commands.h"

namespace vidi {

void SendWord(Driver& d, uint16_t w) { d.platform.ports.SendWord(w); }

uint16_t ReceiveWord(Driver& d) { return d.platform.ports.ReceiveWord(); }

void ResetSequence(Driver& d) {
  d.platform.ports.Out(kControlPort, kControlReset);
  SendWord(d, kCommandInit);
  ForgetAttributesChangedByReset(d);
}

}  // namespace vidi
