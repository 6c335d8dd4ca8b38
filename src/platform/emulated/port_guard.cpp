/*
 * Checks both limits before passing an access on, so one that throws never reaches the device.
 */
#include "platform/emulated/port_guard.h"

namespace vidi {

void PortGuard::Count() {
  // With a budget of 3 the fourth access throws; with none, accesses_ is not even incremented.
  if (budget_ != 0 && ++accesses_ > budget_)
    throw PortsGaveUp("gave up after " + std::to_string(budget_) + " port accesses");
}

void PortGuard::GiveUp() const {
  throw PortsGaveUp("the controller stopped answering: no word moved in " + std::to_string(pollLimit_) +
                    " polls of its status port");
}

uint8_t PortGuard::In(uint16_t port) {
  Count();
  CheckIn(port);
  return device_.In(port);
}

void PortGuard::Out(uint16_t port, uint8_t value) {
  Count();
  CheckOut(port);
  device_.Out(port, value);
}

}  // namespace vidi
