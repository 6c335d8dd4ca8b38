// PortTap: a PortIo that passes every access on to a device and, while
// recording, keeps a list of the accesses in the order they happened.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ports.h"

namespace vidi {

class PortTap : public PortIo {
 public:
  struct Access {
    bool isOut = false;
    uint16_t port = 0;
    uint8_t value = 0;  // the byte written, or the byte the device returned

    friend bool operator==(const Access&, const Access&) = default;
  };

  // Records from the start.
  explicit PortTap(PortIo& device) : device_(device) {}

  uint8_t In(uint16_t port) override;
  void Out(uint16_t port, uint8_t value) override;

  const std::vector<Access>& Accesses() const { return accesses_; }
  void Clear() { accesses_.clear(); }
  void SetRecording(bool on) { recording_ = on; }
  bool Recording() const { return recording_; }

  // "in 2E6 40", "out 2E4 34": upper-case hex, the value always two digits.
  static std::string Format(const Access& access);

 private:
  PortIo& device_;
  std::vector<Access> accesses_;
  bool recording_ = true;
};

}  // namespace vidi
