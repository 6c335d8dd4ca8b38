// The capture on the bus (docs/capture.md): while it has a writer it is shown
// every access, one by one, and hands each to the writer as a record with
// its time. vidi's machine and the board inside DOSBox carry one each.
#pragma once

#include <cstdint>
#include <functional>

#include "bus/io_bus.h"
#include "host/capture.h"

namespace vidi {

class CaptureObserver final : public BusObserver {
 public:
  // The time of an access, in microseconds.
  using Clock = std::function<uint64_t()>;

  CaptureObserver() { Show(0, false); }

  // Records every access from now on into `writer`, each at the time `clock`
  // gives; without a clock, each access takes 1 µs, the first at 0. A null
  // writer stops the recording, and words take the bus's fast path again.
  void Start(CaptureWriter* writer, Clock clock = nullptr) {
    writer_ = writer;
    clock_ = std::move(clock);
    accesses_ = 0;
    Show(writer ? kAfter : 0, writer != nullptr);
  }
  void Stop() { Start(nullptr); }

  // Accesses to offsets beyond the controller's ports are no port of the device: not recorded.
  void After(const BusAccess& a) override {
    const uint64_t time = clock_ ? clock_() : accesses_;
    ++accesses_;
    if (a.offset < kBusPorts) writer_->Record({time, static_cast<uint8_t>(a.offset), a.isOut, a.value});
  }

 private:
  CaptureWriter* writer_ = nullptr;
  Clock clock_;
  uint64_t accesses_ = 0;
};

}  // namespace vidi
