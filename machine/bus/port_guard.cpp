/*
 * Throws the two exceptions that end a guarded call, each message giving the limit that was
 * passed.
 */
#include "bus/port_guard.h"

namespace vidi {

void PortGuard::OverBudget() const { throw PortsGaveUp("gave up after " + std::to_string(budget_) + " port accesses"); }

void PortGuard::GiveUp() const {
  throw PortsGaveUp("the controller stopped answering: no word moved in " + std::to_string(pollLimit_) +
                    " polls of its status port");
}

}  // namespace vidi
