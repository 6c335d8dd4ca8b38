// A guard between the driver and the board. The driver waits for the controller
// without a time-out; on the emulated machine this guard gives up instead, so a
// stalled board cannot hang the host: after too many status polls in a row with
// no word moving, or after an optional budget of port accesses, it throws.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "platform/ports.h"

namespace vidi {

struct PortsGaveUp : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class PortGuard : public PortIo {
 public:
  static constexpr uint64_t kDefaultPollLimit = 1'000'000;

  explicit PortGuard(PortIo& device) : device_(device) {}

  uint8_t In(uint16_t port) override;
  void Out(uint16_t port, uint8_t value) override;

  // Default limits, counts cleared.
  void Reset() {
    pollLimit_ = kDefaultPollLimit;
    polls_ = 0;
    budget_ = 0;
    accesses_ = 0;
  }

  // Consecutive control-port reads allowed with no data-port access between them.
  void SetPollLimit(uint64_t polls) { pollLimit_ = polls; }
  // Port accesses allowed in all before the guard gives up; 0 means no budget.
  void SetAccessBudget(uint64_t accesses) {
    budget_ = accesses;
    accesses_ = 0;
  }
  bool HasBudget() const { return budget_ != 0; }

  // The stall check alone, for a caller that reaches the device itself when no
  // budget is set: a control-port read counts a poll, a data-port access ends
  // the run of polls.
  void CheckIn(uint16_t port) {
    if (port != kControlPort) {
      polls_ = 0;
    } else if (++polls_ > pollLimit_) {
      GiveUp();
    }
  }
  void CheckOut(uint16_t port) {
    if (port != kControlPort) polls_ = 0;
  }

 private:
  void Count();
  [[noreturn]] void GiveUp() const;

  PortIo& device_;
  uint64_t pollLimit_ = kDefaultPollLimit;
  uint64_t polls_ = 0;
  uint64_t budget_ = 0;
  uint64_t accesses_ = 0;
};

}  // namespace vidi
