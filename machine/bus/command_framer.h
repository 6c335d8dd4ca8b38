// The commands on the bus, framed from its accesses as the board frames them
// (host/capture_decode.h): what a board plug-in took, for the transcript, as
// our board's command observer tells it of ours; and whether a command is
// under way when a call ends.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "bus/io_bus.h"
#include "host/capture_decode.h"

namespace vidi {

class CommandFramer final : public BusObserver {
 public:
  using Sink = std::function<void(const std::vector<uint16_t>&)>;

  CommandFramer() { Show(kAfter, true); }

  void After(const BusAccess& a) override {
    if (a.offset >= kBusPorts) return;
    BusWord word;
    if (words_.Feed({0, static_cast<uint8_t>(a.offset), a.isOut, a.value}, ++accesses_, word)) commands_.Feed(word);
  }

  // Each command completed, its words as our board's observer gives them.
  void SetSink(Sink sink) { sink_ = std::move(sink); }
  bool Idle() const { return commands_.Idle(); }
  // As at power-on: no word or command under way.
  void Reset() {
    words_ = WordDecoder{};
    commands_ = CommandDecoder{[this](const DecodedItem& item) { Take(item); }};
  }

 private:
  void Take(const DecodedItem& item) {
    if (sink_ && item.kind == DecodedItem::Kind::Command) sink_(item.words);
  }

  uint64_t accesses_ = 0;
  WordDecoder words_;
  CommandDecoder commands_{[this](const DecodedItem& item) { Take(item); }};
  Sink sink_;
};

}  // namespace vidi
