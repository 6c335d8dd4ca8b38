#include "bus/io_bus.h"

#include <stdexcept>

namespace vidi {

void IoBus::Attach(BusObserver& observer) {
  if (attachedCount_ == kMaxObservers) throw std::logic_error("the bus has no room for another observer");
  if (observer.bus_) throw std::logic_error("the observer is on a bus already");
  observer.bus_ = this;
  attached_[attachedCount_++] = &observer;
  Refresh();
}

void IoBus::Refresh() {
  beforeCount_ = afterCount_ = 0;
  watched_ = false;
  for (size_t i = 0; i < attachedCount_; ++i) {
    BusObserver* o = attached_[i];
    if (o->hooks_ & BusObserver::kBefore) before_[beforeCount_++] = o;
    if (o->hooks_ & BusObserver::kAfter) after_[afterCount_++] = o;
    watched_ = watched_ || o->eachAccess_;
  }
}

uint8_t IoBus::Read(uint16_t offset) {
  BusAccess access{false, offset, 0};
  for (size_t i = 0; i < beforeCount_; ++i) before_[i]->Before(access);
  access.value = device_->Read(offset);
  for (size_t i = 0; i < afterCount_; ++i) after_[i]->After(access);
  return access.value;
}

void IoBus::Write(uint16_t offset, uint8_t value) {
  const BusAccess access{true, offset, value};
  for (size_t i = 0; i < beforeCount_; ++i) before_[i]->Before(access);
  device_->Write(offset, value);
  for (size_t i = 0; i < afterCount_; ++i) after_[i]->After(access);
}

void IoBus::SendOneByOne(uint16_t w) {
  Accesses accesses{*this};
  SendPolledWord(accesses, w);
}

uint16_t IoBus::ReceiveOneByOne() {
  Accesses accesses{*this};
  return ReceivePolledWord(accesses);
}

}  // namespace vidi
