#include "bus/io_bus.h"

#include <stdexcept>

#include "board/board.h"

namespace vidi {

void IoBus::Attach(BusObserver& observer) {
  if (attached_.size() == kMaxObservers) throw std::logic_error("the bus has no room for another observer");
  if (observer.bus_) throw std::logic_error("the observer is on a bus already");
  observer.bus_ = this;
  attached_.push_back(&observer);
  Refresh();
}

void IoBus::Refresh() {
  before_.clear();
  after_.clear();
  watched_ = false;
  for (BusObserver* o : attached_) {
    if (o->hooks_ & BusObserver::kBefore) before_.push_back(o);
    if (o->hooks_ & BusObserver::kAfter) after_.push_back(o);
    watched_ = watched_ || o->eachAccess_;
  }
}

uint8_t IoBus::Read(uint16_t offset) {
  BusAccess access{false, offset, 0};
  for (BusObserver* o : before_) o->Before(access);
  access.value = device_->Read(offset);
  for (BusObserver* o : after_) o->After(access);
  return access.value;
}

void IoBus::Write(uint16_t offset, uint8_t value) {
  const BusAccess access{true, offset, value};
  for (BusObserver* o : before_) o->Before(access);
  device_->Write(offset, value);
  for (BusObserver* o : after_) o->After(access);
}

void IoBus::SendWord(uint16_t w) {
  Tick();
  if (!Watched() && (board_ ? board_->TakeWordAtOnce(w) : device_->TakeWordAtOnce(w))) return;
  Accesses accesses{*this};
  SendPolledWord(accesses, w);
}

uint16_t IoBus::ReceiveWord() {
  Tick();
  uint16_t w = 0;
  if (!Watched() && (board_ ? board_->GiveWordAtOnce(w) : device_->GiveWordAtOnce(w))) return w;
  Accesses accesses{*this};
  return ReceivePolledWord(accesses);
}

}  // namespace vidi
