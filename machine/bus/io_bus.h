// The I/O bus between the driver (or the x86 CPU running it) and the
// controller's device. It maps the controller's three ports to the device by
// offset, so that a device sees offsets and no port numbers, and it shows the
// accesses to its observers: the guard that checks the protocol, the tap that
// records it. A word the device can take or give at once goes in one call
// when no observer watches each access: the bus's fast path.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bus/pulse.h"
#include "host/fixed_vector.h"
#include "platform/ports.h"

namespace vidi {

// The device's ports, by offset from the first.
constexpr uint16_t kDataLowOffset = 0;   // low byte of a word, written (and read) first
constexpr uint16_t kDataHighOffset = 1;  // high byte, second: a word is complete with it
constexpr uint16_t kControlOffset = 2;   // status when read, reset byte when written
constexpr uint16_t kBusPorts = 3;

// The driver's port numbers are the bus's first port and the offsets after it.
static_assert(kDataPortHigh - kDataPortLow == kDataHighOffset && kControlPort - kDataPortLow == kControlOffset,
              "the driver's ports lie at the bus's offsets");

struct BusAccess {
  bool isOut = false;
  uint16_t offset = 0;  // from the first port; kBusPorts and beyond are no port of the device
  uint8_t value = 0;    // the byte written, or the byte read (0 before a read)

  friend bool operator==(const BusAccess&, const BusAccess&) = default;
};

class Board;  // our own board (board/board.h)

// What sits on the bus: the board, or a stand-in for it.
class BusDevice {
 public:
  virtual ~BusDevice() = default;
  // An offset from kBusPorts on names no port of the device: a device counts
  // it, reads as nothing and changes nothing.
  virtual uint8_t Read(uint16_t offset) = 0;
  virtual void Write(uint16_t offset, uint8_t value) = 0;
  // A word sent as the driver sends one (a status read, then the low and the
  // high byte) in one call: where a status read would now find the device
  // ready for a word with nothing to read, it may do what the three accesses
  // would do and return true; otherwise it does nothing and returns false,
  // and the bus makes the accesses.
  virtual bool TakeWordAtOnce(uint16_t) { return false; }
  // Words sent so one after another: as many of them, from the first, as the
  // device takes at once; returns how many.
  virtual size_t TakeWordsAtOnce(const uint16_t* words, size_t n) {
    size_t taken = 0;
    while (taken < n && TakeWordAtOnce(words[taken])) ++taken;
    return taken;
  }
  // A word received the same way: where a status read would now find a word
  // waiting, it may do what the three reads would do, put the word in `word`
  // and return true; otherwise it does nothing and returns false.
  virtual bool GiveWordAtOnce(uint16_t& word) {
    (void)word;
    return false;
  }
  // Our own board, when it is this device: the bus then reaches its
  // functions above by direct calls, inlined into the bus's word path.
  virtual Board* OwnBoard() { return nullptr; }
};

class IoBus;

class BusObserver {
 public:
  virtual ~BusObserver() = default;
  // Before an access reaches the device; may throw PortsGaveUp, which stops
  // the access and the call that made it.
  virtual void Before(const BusAccess&) {}
  // After it, with the byte written or read.
  virtual void After(const BusAccess&) {}

 protected:
  static constexpr uint8_t kBefore = 1, kAfter = 2;
  // What the observer is shown from now on: Before, After, both or neither
  // (`hooks`), and whether every access. Without `eachAccess` it is shown the
  // accesses made one by one but not the words a device takes at once on the
  // bus's fast path: each a status read that found the device ready and the
  // two bytes of the word, in which nothing can stall; nor those it gives.
  void Show(uint8_t hooks, bool eachAccess);

 private:
  friend class IoBus;
  IoBus* bus_ = nullptr;
  uint8_t hooks_ = 0;
  bool eachAccess_ = false;
};

class IoBus final : public PortIo {
 public:
  static constexpr size_t kMaxObservers = 4;

  IoBus(uint16_t firstPort, BusDevice& device)
      : first_(firstPort), device_(&device), board_(device.OwnBoard()) {}

  // Observers are shown each access in the order they were attached; an
  // observer is attached to one bus, for the bus's life.
  void Attach(BusObserver& observer);
  // Ticked once at every entry of the bus: an In, an Out, a word sent or received.
  void SetPulse(Pulse* pulse) { pulse_ = pulse; }

  uint16_t FirstPort() const { return first_; }
  BusDevice& Device() { return *device_; }

  // The driver's side: port numbers.
  uint8_t In(uint16_t port) override {
    Tick();
    return Read(Offset(port));
  }
  void Out(uint16_t port, uint8_t value) override {
    Tick();
    Write(Offset(port), value);
  }
  void SendWord(uint16_t w) override;
  void SendWords(const uint16_t* words, size_t n) override;
  uint16_t ReceiveWord() override;

  // One access by offset, shown to the observers before and after it.
  uint8_t Read(uint16_t offset);
  void Write(uint16_t offset, uint8_t value);

 private:
  // The accesses of one word, without a tick each: the word is ticked once.
  struct Accesses {
    IoBus& bus;
    uint8_t In(uint16_t port) { return bus.Read(bus.Offset(port)); }
    void Out(uint16_t port, uint8_t value) { bus.Write(bus.Offset(port), value); }
  };

  uint16_t Offset(uint16_t port) const { return static_cast<uint16_t>(port - first_); }
  void Tick() {
    if (pulse_) pulse_->Tick();
  }
  // Whether an observer is to see each access, which keeps words off the fast path.
  bool Watched() const { return watched_; }
  // The lists below, made again from the observers' wishes.
  friend class BusObserver;
  void Refresh();

  using Observers = FixedVector<BusObserver*, kMaxObservers>;
  const uint16_t first_;
  BusDevice* const device_;
  Board* const board_;  // device_, when it is our own board; else null
  Pulse* pulse_ = nullptr;
  Observers attached_;
  Observers before_, after_;  // those to be shown each access, in the order attached
  bool watched_ = false;
};

inline void BusObserver::Show(uint8_t hooks, bool eachAccess) {
  hooks_ = hooks;
  eachAccess_ = eachAccess;
  if (bus_) bus_->Refresh();
}

}  // namespace vidi
