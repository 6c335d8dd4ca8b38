// What stops a call on the bus: the guard giving up on a stalled board, or
// the host's pulse asking for it. Thrown before the access it refuses.
#pragma once

#include <stdexcept>

namespace vidi {

struct PortsGaveUp : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace vidi
