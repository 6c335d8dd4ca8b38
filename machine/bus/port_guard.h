// The guard on the bus. The driver waits for the controller without a
// time-out; on the emulated machine the guard gives up instead, so a stalled
// board cannot hang the host: after too many status polls in a row with no
// word moving, or after an optional budget of port accesses, it throws
// PortsGaveUp before the access that would go past the limit.
#pragma once

#include <cstdint>
#include <string>

#include "bus/gave_up.h"
#include "bus/io_bus.h"

namespace vidi {

class PortGuard final : public BusObserver {
 public:
  static constexpr uint64_t kDefaultPollLimit = 1'000'000;

  PortGuard() { Reset(); }

  // A control-port read counts a poll; a data-port access ends the run of polls.
  void Before(const BusAccess& access) override {
    if (budget_ != 0 && ++accesses_ > budget_) OverBudget();
    if (access.offset != kControlOffset) {
      polls_ = 0;
    } else if (!access.isOut && ++polls_ > pollLimit_) {
      GiveUp();
    }
  }

  // Default limits, counts cleared.
  void Reset() {
    pollLimit_ = kDefaultPollLimit;
    polls_ = 0;
    budget_ = 0;
    accesses_ = 0;
    Watch();
  }

  // Consecutive control-port reads allowed with no data-port access between them.
  void SetPollLimit(uint64_t polls) {
    pollLimit_ = polls;
    Watch();
  }
  // Port accesses allowed in all before the guard gives up; 0 means no budget.
  void SetAccessBudget(uint64_t accesses) {
    budget_ = accesses;
    accesses_ = 0;
    Watch();
  }

 private:
  // A budget counts every access, and a poll limit of 0 refuses the poll of
  // every word: the guard then sees each one. Otherwise a word the device
  // takes at once, which ends any run of polls, needs no look.
  void Watch() { Show(kBefore, budget_ != 0 || pollLimit_ == 0); }
  [[noreturn]] void OverBudget() const;
  [[noreturn]] void GiveUp() const;

  uint64_t pollLimit_ = kDefaultPollLimit;
  uint64_t polls_ = 0;
  uint64_t budget_ = 0;
  uint64_t accesses_ = 0;
};

}  // namespace vidi
