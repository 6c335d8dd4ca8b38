/*
 * Carries bytes and whole words between the driver and the device. A word is first offered to the
 * device in one call; when an observer watches each access, or the device declines, it goes as
 * polled single accesses through Read and Write, which call the observers. Refresh rebuilds their
 * lists on Attach and whenever an attached observer changes its wishes.
 */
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
  // A Before that throws leaves the device untouched, and no After is called.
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

// The one tick covers the whole word: the status polls of the slow path go through Accesses, which
// does not tick.
void IoBus::SendWord(uint16_t w) {
  Tick();
  if (!Watched() && (board_ ? board_->TakeWordAtOnce(w) : device_->TakeWordAtOnce(w))) return;
  Accesses accesses{*this};
  SendPolledWord(accesses, w);
}

void IoBus::SendWords(const uint16_t* words, size_t n) {
  // At once only where no tick among the words' runs the pulse's callback:
  // it may stop the call between two of them.
  if (!Watched() && (pulse_ == nullptr || pulse_->Quiet(n))) {
    // With n = 5 and 3 taken, the pulse advances by 3 here and the last two words tick in
    // SendWord, 5 in all.
    const size_t taken = board_ ? board_->TakeWordsAtOnce(words, n) : device_->TakeWordsAtOnce(words, n);
    if (pulse_) pulse_->TickQuietly(taken);
    words += taken;
    n -= taken;
  }
  for (size_t i = 0; i < n; ++i) SendWord(words[i]);
}

uint16_t IoBus::ReceiveWord() {
  Tick();
  uint16_t w = 0;
  if (!Watched() && (board_ ? board_->GiveWordAtOnce(w) : device_->GiveWordAtOnce(w))) return w;
  Accesses accesses{*this};
  return ReceivePolledWord(accesses);
}

}  // namespace vidi
