// Stand-ins for what a unit under test talks to, shared by the tests: a
// device on the bus, the driver's ports (a controller that checks the
// protocol) and its DOS.
#pragma once

#include <cstdint>
#include <deque>
#include <ostream>
#include <string>
#include <vector>

#include "bus/io_bus.h"
#include "platform/dos.h"
#include "platform/ports.h"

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

// A port access as the driver makes it.
struct Access {
  bool out = false;
  uint16_t port = 0;
  uint8_t value = 0;
  friend bool operator==(const Access&, const Access&) = default;
};

inline void PrintTo(const Access& a, std::ostream* os) {
  *os << (a.out ? "out " : "in ") << std::hex << a.port << " " << int{a.value};
}

inline Access StatusRead(uint8_t v) { return {false, kControlPort, v}; }
inline Access Write(uint16_t port, uint8_t v) { return {true, port, v}; }
inline Access Read(uint16_t port, uint8_t v) { return {false, port, v}; }

// A controller that is ready unless told otherwise. Status reads first return the
// scripted bytes, then 0x40 with bit 7 set exactly when no word is offered. Data
// accesses the status did not allow, and data bytes not back to back, are faults.
class FakePorts : public PortIo {
 public:
  std::vector<Access> log;
  std::deque<uint8_t> statusScript;
  std::deque<uint16_t> offered;  // words the driver can read
  std::vector<uint16_t> words;   // words the driver wrote
  std::vector<uint8_t> controlWrites;
  std::vector<std::string> faults;

  uint8_t In(uint16_t port) override {
    uint8_t v = 0;
    if (port == kControlPort) {
      if (!statusScript.empty()) {
        v = statusScript.front();
        statusScript.pop_front();
      } else {
        v = kStatusAcceptsWord | (offered.empty() ? kStatusNoWordWaiting : 0);
      }
      mayWrite_ = (v & kStatusAcceptsWord) != 0;
      mayRead_ = (v & kStatusNoWordWaiting) == 0;
    } else if (port == kDataPortLow) {
      if (!mayRead_ || offered.empty()) {
        faults.push_back("low byte read with no word waiting");
      } else {
        v = static_cast<uint8_t>(offered.front());
      }
      mayRead_ = false;
    } else if (port == kDataPortHigh) {
      if (log.empty() || log.back().out || log.back().port != kDataPortLow || offered.empty()) {
        faults.push_back("high byte read not right after the low byte");
      } else {
        v = static_cast<uint8_t>(offered.front() >> 8);
        offered.pop_front();
      }
    } else {
      faults.push_back("read of a foreign port");
    }
    log.push_back(Read(port, v));
    return v;
  }

  void Out(uint16_t port, uint8_t value) override {
    if (port == kDataPortLow) {
      if (!mayWrite_) faults.push_back("word written without a ready status");
      mayWrite_ = false;
    } else if (port == kDataPortHigh) {
      if (log.empty() || !log.back().out || log.back().port != kDataPortLow) {
        faults.push_back("high byte written not right after the low byte");
      } else {
        words.push_back(static_cast<uint16_t>(value << 8 | log.back().value));
      }
    } else if (port == kControlPort) {
      controlWrites.push_back(value);
    } else {
      faults.push_back("write to a foreign port");
    }
    log.push_back(Write(port, value));
  }

 private:
  bool mayWrite_ = false;
  bool mayRead_ = false;
};

// A DOS that grants every request and prints nothing.
class NoDos : public DosServices {
 public:
  DosResult Allocate(uint16_t) override { return {}; }
  DosResult Free(uint16_t) override { return {}; }
  DosResult Resize(uint16_t, uint16_t) override { return {}; }
  void PrintString(FarPtr) override {}
};

}  // namespace vidi::test
