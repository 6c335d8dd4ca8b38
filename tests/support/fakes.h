// Stand-ins for what a unit under test talks to, shared by the tests.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "bus/io_bus.h"

namespace vidi::test {

// A device on the bus that answers reads from a queue (0xFF when it is empty),
// remembers every access it receives and, while `ready`, takes each word at once.
class FakeDevice : public BusDevice {
 public:
  uint8_t Read(uint16_t offset) override {
    uint8_t v = 0xFF;
    if (!replies.empty()) {
      v = replies.front();
      replies.pop_front();
    }
    accesses.push_back({false, offset, v});
    return v;
  }
  void Write(uint16_t offset, uint8_t value) override { accesses.push_back({true, offset, value}); }
  bool TakeWordAtOnce(uint16_t w) override {
    if (ready) words.push_back(w);
    return ready;
  }

  std::deque<uint8_t> replies;
  std::vector<BusAccess> accesses;
  bool ready = false;
  std::vector<uint16_t> words;  // taken at once
};

}  // namespace vidi::test
