/*
 * Drives the board through Read and Write, which append each access to the records, so the status
 * polls that Send and Receive make land in the stream beside the data bytes.
 */
#include "conformance/case_host.h"

#include <stdexcept>

namespace vidi {

CaseHost::CaseHost(uint32_t busyPolls) : busyPolls_(busyPolls) { board_.SetBusyPolls(busyPolls); }

uint8_t CaseHost::Read(uint16_t offset) {
  const uint8_t value = board_.Read(offset);
  records_.push_back({time_++, static_cast<uint8_t>(offset), false, value});
  return value;
}

void CaseHost::Write(uint16_t offset, uint8_t value) {
  board_.Write(offset, value);
  records_.push_back({time_++, static_cast<uint8_t>(offset), true, value});
}

void CaseHost::PollUntil(uint8_t bit, bool set) {
  // With busyPolls_ at 2, up to four status reads are made before the throw.
  for (uint32_t polls = 0; polls <= busyPolls_ + 1; ++polls)
    if (((Status() & bit) != 0) == set) return;
  throw std::logic_error("conformance case: the reference board does not get ready");
}

void CaseHost::Send(uint16_t word) {
  PollUntil(kStatusAcceptsWord, true);
  WriteWord(word);
}

void CaseHost::Send(std::initializer_list<uint16_t> words) {
  for (uint16_t w : words) Send(w);
}

void CaseHost::WriteWord(uint16_t word) {
  // The high byte completes the word, so the low byte must be latched first.
  Write(kDataLowOffset, static_cast<uint8_t>(word));
  Write(kDataHighOffset, static_cast<uint8_t>(word >> 8));
}

uint16_t CaseHost::Receive() {
  PollUntil(kStatusNoWordWaiting, false);
  // Reading the high byte takes the word, so the low byte is read first.
  const uint8_t low = Read(kDataLowOffset);
  return static_cast<uint16_t>(Read(kDataHighOffset) << 8 | low);
}

std::vector<uint8_t> CaseHost::Receive(uint64_t n) {
  std::vector<uint8_t> values;
  for (uint64_t i = 0; i < n; ++i) values.push_back(static_cast<uint8_t>(Receive()));
  return values;
}

}  // namespace vidi
