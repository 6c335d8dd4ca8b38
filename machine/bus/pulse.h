// A long call's moments for its host. The driver waits for no one, and a call
// may run for seconds (a block of millions of pixel words); every so many port
// accesses and DOS calls the machine lets the host's callback run meanwhile
// (vidi view shows the screen there and reads its keys). A callback that
// returns false stops the call, as a stalled board does.
#pragma once

#include <cstdint>
#include <functional>

#include "bus/gave_up.h"

namespace vidi {

struct HostStopped : PortsGaveUp {
  HostStopped() : PortsGaveUp("stopped by the host") {}
};

class Pulse {
 public:
  // `callback` runs once every `every` ticks (none: never).
  void Set(std::function<bool()> callback, uint32_t every) {
    callback_ = std::move(callback);
    every_ = callback_ ? every : 0;
    countdown_ = every_ != 0 ? every_ : UINT64_MAX;
  }
  // One port access or DOS call; throws HostStopped when the callback says so.
  void Tick() {
    if (--countdown_ == 0) Fire();
  }
  // Whether the next n ticks would all pass without running the callback.
  bool Quiet(uint64_t n) const { return countdown_ > n; }
  // n ticks that Quiet(n) or more said would not run it.
  void TickQuietly(uint64_t n) { countdown_ -= n; }

 private:
  void Fire() {
    countdown_ = every_;
    if (!callback_()) throw HostStopped();
  }

  std::function<bool()> callback_;
  uint64_t countdown_ = UINT64_MAX;  // never reaches 0 without a callback
  uint32_t every_ = 0;
};

}  // namespace vidi
