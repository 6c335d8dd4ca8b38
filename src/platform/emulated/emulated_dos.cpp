/*
 * Emulates DOS memory allocation and console printing on the emulated machine's own memory. The
 * arena is a chain of one-paragraph MCBs, each followed by its block, and the headers in memory
 * are the record of it: an operation walks the chain into a temporary list, decides from that,
 * then writes headers back. Freed neighbours stay separate until an allocation or a limit merges
 * them, so Resize and LargestFree treat a run of free blocks as one. Printed text gathers in a
 * buffer until it is taken.
 */
#include "platform/emulated/emulated_dos.h"

#include <algorithm>

namespace vidi {

namespace {

constexpr uint32_t kParagraph = 16;
constexpr uint32_t kMaxPrint = 65536;

uint16_t Low16(uint32_t v) { return static_cast<uint16_t>(v & 0xFFFFu); }

}  // namespace

// An end at or below the first MCB becomes firstMcb + 1, leaving a block of size 0. The end is
// exclusive: 0x1000 to 0xA000 gives 0x8FFF paragraphs, as the MCB takes one.
EmulatedDos::EmulatedDos(HostMemory& memory, uint16_t firstMcb, uint16_t arenaEnd)
    : memory_(memory),
      firstMcb_(firstMcb),
      arenaEnd_(arenaEnd > firstMcb ? arenaEnd : static_cast<uint32_t>(firstMcb) + 1) {
  WriteNewMcb(firstMcb_, kMcbLast, 0, Low16(arenaEnd_ - firstMcb_ - 1));
}

void EmulatedDos::Reset() {
  psp_ = 0x0100;
  console_.clear();
  // Rewriting the first header is enough: MCBs further up keep their bytes but are no longer
  // reached.
  WriteNewMcb(firstMcb_, kMcbLast, 0, Low16(arenaEnd_ - firstMcb_ - 1));
}

EmulatedDos::Mcb EmulatedDos::ReadMcb(uint32_t at) const {
  uint32_t base = at * kParagraph;
  Mcb m;
  m.at = at;
  m.signature = memory_.At(base);
  m.owner = static_cast<uint16_t>(memory_.At(base + 1) | (memory_.At(base + 2) << 8));
  m.size = static_cast<uint16_t>(memory_.At(base + 3) | (memory_.At(base + 4) << 8));
  return m;
}

// Writes only the first five bytes, so a freed or resized block keeps its name.
void EmulatedDos::WriteHeader(uint32_t at, uint8_t signature, uint16_t owner, uint16_t size) {
  uint32_t base = at * kParagraph;
  memory_.At(base) = signature;
  memory_.At(base + 1) = static_cast<uint8_t>(owner);
  memory_.At(base + 2) = static_cast<uint8_t>(owner >> 8);
  memory_.At(base + 3) = static_cast<uint8_t>(size);
  memory_.At(base + 4) = static_cast<uint8_t>(size >> 8);
}

void EmulatedDos::WriteNewMcb(uint32_t at, uint8_t signature, uint16_t owner, uint16_t size,
                              const char* name) {
  WriteHeader(at, signature, owner, size);
  uint32_t base = at * kParagraph;
  for (uint32_t i = 5; i < 8; ++i) memory_.At(base + i) = 0;
  bool ended = false;
  for (uint32_t i = 0; i < 8; ++i) {
    if (!ended && name[i] == '\0') ended = true;
    memory_.At(base + 8 + i) = ended ? 0 : static_cast<uint8_t>(name[i]);
  }
}

// On failure out still holds the blocks before the damage, and Blocks returns those.
bool EmulatedDos::Walk(std::vector<Mcb>& out) const {
  out.clear();
  uint32_t at = firstMcb_;
  // Every step moves at least one paragraph up and stops at arenaEnd_, so the
  // walk ends.
  while (at < arenaEnd_) {
    Mcb m = ReadMcb(at);
    if (m.signature != kMcbMore && m.signature != kMcbLast) return false;
    if (m.End() > arenaEnd_) return false;
    out.push_back(m);
    if (m.signature == kMcbLast) return true;
    at = m.End();
  }
  return false;  // an 'M' block with no room for the next MCB
}

bool EmulatedDos::ChainIntact() const {
  std::vector<Mcb> chain;
  return Walk(chain);
}

std::vector<DosBlock> EmulatedDos::Blocks() const {
  std::vector<Mcb> chain;
  Walk(chain);
  std::vector<DosBlock> blocks;
  blocks.reserve(chain.size());
  for (const Mcb& m : chain) blocks.push_back({Low16(m.at + 1), m.size, m.owner});
  return blocks;
}

// Adjacent free blocks count as one without being merged: sizes 4 and 6 give 11, since the MCB
// between them would become usable.
uint16_t EmulatedDos::LargestFree() const {
  std::vector<Mcb> chain;
  if (!Walk(chain)) return 0;
  uint32_t largest = 0;
  for (size_t i = 0; i < chain.size(); ++i) {
    if (chain[i].owner != 0) continue;
    size_t j = i;
    while (j + 1 < chain.size() && chain[j + 1].owner == 0) ++j;
    // The run spans from the first block's start to the last block's end.
    largest = std::max(largest, chain[j].End() - chain[i].at - 1);
    i = j;
  }
  return Low16(largest);
}

void EmulatedDos::MergeFree() {
  std::vector<Mcb> chain;
  Walk(chain);
  for (size_t i = 0; i < chain.size(); ++i) {
    if (chain[i].owner != 0) continue;
    size_t j = i;
    while (j + 1 < chain.size() && chain[j + 1].owner == 0) ++j;
    // The merged header takes the run's last signature, so a run that ends the chain still ends
    // it.
    if (j != i) WriteHeader(chain[i].at, chain[j].signature, 0, Low16(chain[j].End() - chain[i].at - 1));
    i = j;
  }
}

int EmulatedDos::FindBlock(const std::vector<Mcb>& chain, uint16_t segment) const {
  for (size_t i = 0; i < chain.size(); ++i)
    if (chain[i].at + 1 == segment) return static_cast<int>(i);
  return -1;
}

DosResult EmulatedDos::Allocate(uint16_t paragraphs) {
  if (!ChainIntact()) return {kDosArenaTrashed, 0};
  MergeFree();
  // Walked again because merging may have changed the headers.
  std::vector<Mcb> chain;
  Walk(chain);

  const Mcb* fit = nullptr;
  uint16_t largest = 0;
  for (const Mcb& m : chain) {
    if (m.owner != 0) continue;
    largest = std::max(largest, m.size);
    if (!fit && m.size >= paragraphs) fit = &m;
  }
  if (!fit) return {kDosNoMemory, largest};

  // The lowest fitting block is cut from its lower end: 4 paragraphs out of 10 leave 6, one for
  // the new MCB and 5 free. A remainder of 1 becomes a free block of size 0.
  uint32_t remainder = static_cast<uint32_t>(fit->size) - paragraphs;
  if (remainder == 0) {
    WriteHeader(fit->at, fit->signature, psp_, paragraphs);
  } else {
    WriteHeader(fit->at, kMcbMore, psp_, paragraphs);
    WriteNewMcb(fit->at + 1 + paragraphs, fit->signature, 0, Low16(remainder - 1));
  }
  return {kDosOk, Low16(fit->at + 1)};
}

DosResult EmulatedDos::Free(uint16_t segment) {
  std::vector<Mcb> chain;
  if (!Walk(chain)) return {kDosArenaTrashed, 0};
  int i = FindBlock(chain, segment);
  if (i < 0) return {kDosBadBlock, 0};
  const Mcb& m = chain[static_cast<size_t>(i)];
  WriteHeader(m.at, m.signature, 0, m.size);
  return {kDosOk, 0};
}

DosResult EmulatedDos::Resize(uint16_t segment, uint16_t paragraphs) {
  std::vector<Mcb> chain;
  if (!Walk(chain)) return {kDosArenaTrashed, 0};
  int found = FindBlock(chain, segment);
  if (found < 0) return {kDosBadBlock, 0};
  size_t i = static_cast<size_t>(found);

  // The block together with the free blocks directly above it.
  size_t last = i;
  while (last + 1 < chain.size() && chain[last + 1].owner == 0) ++last;
  const Mcb& m = chain[i];
  uint32_t room = chain[last].End() - m.at - 1;
  // Room includes the block itself, so shrinking and growing share this path: a block of 10 below
  // a free 5 has room 16. A refusal leaves the chain unchanged.
  if (paragraphs > room) return {kDosNoMemory, Low16(room)};

  uint32_t remainder = room - paragraphs;
  if (remainder == 0) {
    WriteHeader(m.at, chain[last].signature, m.owner, paragraphs);
  } else {
    WriteHeader(m.at, kMcbMore, m.owner, paragraphs);
    WriteNewMcb(m.at + 1 + paragraphs, chain[last].signature, 0, Low16(remainder - 1));
  }
  return {kDosOk, 0};
}

// Succeeds only if a free run is already large enough; the largest free block then has exactly the
// given size. With a limit of 30, a free 100 becomes an owned 69, an MCB and a free 30.
bool EmulatedDos::LimitLargestFree(uint16_t paragraphs) {
  if (!ChainIntact() || LargestFree() < paragraphs) return false;
  MergeFree();
  std::vector<Mcb> chain;
  Walk(chain);
  for (const Mcb& m : chain) {
    if (m.owner != 0 || m.size <= paragraphs) continue;
    const uint32_t below = static_cast<uint32_t>(m.size) - paragraphs;  // the lower part and the free part's MCB
    WriteNewMcb(m.at, kMcbMore, kSystemPsp, Low16(below - 1), "SC");
    WriteNewMcb(m.at + below, m.signature, 0, paragraphs, "");
  }
  return true;
}

void EmulatedDos::PrintString(FarPtr text) {
  FarPtr p = text;
  // The bound ends the loop when the text has no '$'.
  for (uint32_t n = 0; n < kMaxPrint; ++n) {
    uint8_t c = memory_.Read8(p);
    if (c == '$') return;
    console_.push_back(static_cast<char>(c));
    p = Advance(p, 1);
  }
}

std::string EmulatedDos::TakeConsoleOutput() {
  std::string out;
  out.swap(console_);
  return out;
}

}  // namespace vidi
