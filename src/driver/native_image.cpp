/*
 * Builds the driver image byte by byte and carries out far calls into it with C++ code. Both
 * halves hang on the same offsets: BuildDriverImage writes each operation's entry offset into the
 * operation table, and ExecuteFarCall turns the offset called back into a slot, runs that slot's
 * code and then does the far return. The argument byte counts come from Operations() in both
 * places, so the RETF in the image and the stack movement here agree.
 */
#include "driver/native_image.h"

#include "driver/bytes.h"
#include "driver/operation_table.h"

namespace vidi {
namespace {

constexpr uint8_t kRetfImm16 = 0xCA;
constexpr uint8_t kNearJump = 0xE9;

static_assert(kSignOnBannerOffset + kSignOnBanner.size() <= kOperationTableOffset);
static_assert(kOperationTableOffset + 2 * kSlotCount <= kDriverEntryOffset);
static_assert(OperationEntryOffset(kSlotCount - 1) + 16 <= kCodeBytes);
static_assert(kVersionTextOffset + kVersionText.size() + 1 <= kLabelBufferOffset);
static_assert(kLabelBufferOffset + kLabelBufferBytes <= kDataBytes);

void PutText(std::vector<uint8_t>& b, size_t at, std::string_view text) {
  for (char c : text) b[at++] = static_cast<uint8_t>(c);
}

void PutRetf(std::vector<uint8_t>& b, uint16_t at, uint16_t bytes) {
  b[at] = kRetfImm16;
  Store16(b.data() + at + 1, bytes);
}

// RETF bytes: pop the return address, then the argument bytes.
void ReturnFar(Driver& d, Registers& regs, uint16_t bytes) {
  const HostMemory& m = d.platform.memory;
  regs.ip = m.Read16(FarPtr{regs.ss, regs.sp});
  regs.cs = m.Read16(FarPtr{regs.ss, static_cast<uint16_t>(regs.sp + 2)});
  regs.sp = static_cast<uint16_t>(regs.sp + 4 + bytes);
}


}  // namespace

uint16_t DriverSizeParagraphs() { return kDriverSize; }
uint16_t OperationTableOffset() { return kOperationTableOffset; }
FarPtr LabelBufferAddress(const Driver& d) {
  return FarPtr{static_cast<uint16_t>(d.codeSegment + kCodeParagraphs), kLabelBufferOffset};
}

DriverImage BuildDriverImage() {
  DriverImage image;
  std::vector<uint8_t>& b = image.bytes;
  b.assign(kImageBytes, 0);

  b[kEntryJumpOffset] = kNearJump;
  // A near jump counts from the byte after its three, hence the + 3.
  Store16(b.data() + kEntryJumpOffset + 1, kDriverEntryOffset - (kEntryJumpOffset + 3));

  Store16(b.data() + kDescriptionPointerOffset, kDescriptionTextOffset);
  Store16(b.data() + kDescriptionPointerOffset + 2, kCodeParagraphs);  // data part, relative to the image
  // Only the segment word is listed: the offset word before it does not depend on the load
  // address.
  image.relocations.push_back(kDescriptionPointerOffset + 2);

  PutText(b, kSignOnBannerOffset, kSignOnBanner);

  PutRetf(b, kDriverEntryOffset, kDriverEntryBytes);
  for (const Operation& op : Operations()) {
    Store16(b.data() + kOperationTableOffset + 2 * op.slot, OperationEntryOffset(op.slot));
    PutRetf(b, OperationEntryOffset(op.slot), op.bytes);
  }

  PutText(b, kCodeBytes + kDescriptionTextOffset, kDescriptionText);  // NUL follows
  PutText(b, kCodeBytes + kVersionTextOffset, kVersionText);
  return image;
}

int SlotAtOffset(uint16_t offset) {
  // For example 0x0130 gives (0x0130 - 0x0110) / 16 = slot 2, while 0x0135 lies inside an entry
  // and gives -1.
  if (offset < OperationEntryOffset(0) || (offset - OperationEntryOffset(0)) % 16 != 0) return -1;
  int slot = (offset - OperationEntryOffset(0)) / 16;
  return slot < kSlotCount ? slot : -1;
}

CallOutcome ExecuteFarCall(Driver& d, Registers& regs) {
  // Set before the code runs, because LabelBufferAddress works from it; it changes even when
  // NoCode is returned.
  d.codeSegment = regs.cs;
  EntryFn code = DriverEntryCode();
  uint16_t bytes = kDriverEntryBytes;
  if (regs.ip != kEntryJumpOffset && regs.ip != kDriverEntryOffset) {
    const int slot = SlotAtOffset(regs.ip);
    if (slot < 0) return CallOutcome::NoCode;
    code = SlotCode(slot);
    bytes = Operations()[slot].bytes;
  }
  code(d, regs);
  // Comes last, so the code runs with SP still at the return address; Line's 8 bytes then move SP
  // by 12.
  ReturnFar(d, regs, bytes);
  return CallOutcome::Done;
}

}  // namespace vidi
