// PortTap: the recorder on the bus. While recording it keeps a list of the
// accesses in the order they happened, the byte read as the device returned it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bus/io_bus.h"

namespace vidi {

class PortTap final : public BusObserver {
 public:
  // Records from the start; names the ports from `firstPort` on.
  explicit PortTap(uint16_t firstPort) : first_(firstPort), recording_(true) { Show(kAfter, true); }

  void After(const BusAccess& access) override { accesses_.push_back(access); }

  const std::vector<BusAccess>& Accesses() const { return accesses_; }
  void Clear() { accesses_.clear(); }
  // Paused, the tap is shown nothing, and words take the fast path again.
  void SetRecording(bool on) {
    recording_ = on;
    Show(on ? kAfter : 0, on);
  }
  bool Recording() const { return recording_; }

  // "in 2E6 40", "out 2E4 34": the port number and the byte in upper-case
  // hex, the byte always two digits.
  std::string Format(const BusAccess& access) const;

 private:
  const uint16_t first_;
  bool recording_;
  std::vector<BusAccess> accesses_;
};

}  // namespace vidi
