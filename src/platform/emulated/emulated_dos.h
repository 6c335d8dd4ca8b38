// EmulatedDos: the DOS memory allocator and console output of the emulated
// machine. The memory control blocks (MCBs) live in HostMemory at their real
// places, so a host or a test can walk the chain itself:
//   MCB = one paragraph directly before its block
//   byte 0      'M' (more blocks follow) or 'Z' (last block)
//   word at 1   owner PSP segment, 0 = free
//   word at 3   block size in paragraphs, MCB excluded
//   bytes 8..15 name, zero-filled
// A block's segment is its MCB segment + 1; the next MCB follows the block.
//
// Allocation behaves as DOS does: every call first checks the whole chain
// (error 7 if an MCB's signature is neither 'M' nor 'Z' or a block runs past
// the end of the arena), free neighbours are merged when Allocate scans, the
// first free block that fits is split and its low end is taken. A remainder of
// exactly one paragraph becomes a free block of size 0.
//
// The MCB bookkeeping is the system's own and is written through
// HostMemory::At, so it does not appear in an attached write log.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/host_memory.h"

namespace vidi {

struct DosBlock {
  uint16_t segment = 0;     // first paragraph of the block (MCB segment + 1)
  uint16_t paragraphs = 0;  // size, MCB excluded
  uint16_t owner = 0;       // owner PSP, 0 = free

  friend bool operator==(const DosBlock&, const DosBlock&) = default;
};

constexpr uint8_t kMcbMore = 0x4D;  // 'M'
constexpr uint8_t kMcbLast = 0x5A;  // 'Z'
constexpr uint16_t kSystemPsp = 0x0008;

class EmulatedDos : public DosServices {
 public:
  // Writes one free 'Z' block from firstMcb up to arenaEnd (the first paragraph
  // past the arena). An arenaEnd not above firstMcb gives a 0-size block.
  explicit EmulatedDos(HostMemory& memory, uint16_t firstMcb = 0x0100,
                       uint16_t arenaEnd = 0xA000);

  DosResult Allocate(uint16_t paragraphs) override;
  // Error 9 unless `segment` is a block reached by walking the chain; a freed
  // block keeps its place and is merged with free neighbours on the next
  // Allocate scan (Blocks() therefore may show adjacent free blocks).
  DosResult Free(uint16_t segment) override;
  // Takes the free blocks directly above the block into it, then splits off what
  // is not needed as one free block. On error 8 nothing changes.
  DosResult Resize(uint16_t segment, uint16_t paragraphs) override;
  void PrintString(FarPtr text) override;

  // Owner written into newly allocated blocks; must be non-zero.
  // Back to one free block over the whole arena, console empty.
  void Reset();

  void SetCurrentPsp(uint16_t psp) { psp_ = psp; }
  uint16_t CurrentPsp() const { return psp_; }

  // Console text printed so far; taking it clears the buffer.
  std::string TakeConsoleOutput();
  // The same without the copy, for a host that shows none of it.
  void DropConsoleOutput() { console_.clear(); }

  // The blocks of the chain in address order, as stored (free neighbours not
  // merged); stops before the first damaged MCB.
  std::vector<DosBlock> Blocks() const;
  // Largest free block Allocate could hand out, counting adjacent free blocks
  // as merged; 0 if the chain is damaged.
  uint16_t LargestFree() const;
  bool ChainIntact() const;

  // Makes the largest free block exactly `paragraphs` long: every free block
  // (after merging neighbours) that is longer keeps its top `paragraphs` free
  // and its lower part becomes a block owned by kSystemPsp, named "SC". The free
  // paragraphs stay where they were whatever lies below them, so a driver
  // image of any size leaves its blocks at the same places. Returns false and
  // changes nothing if the largest free block is shorter than `paragraphs` or
  // the chain is damaged.
  bool LimitLargestFree(uint16_t paragraphs);

  uint16_t FirstMcb() const { return firstMcb_; }
  uint32_t ArenaEnd() const { return arenaEnd_; }

 private:
  struct Mcb {
    uint32_t at = 0;  // MCB segment
    uint8_t signature = 0;
    uint16_t owner = 0;
    uint16_t size = 0;
    uint32_t End() const { return at + 1 + size; }  // paragraph after the block
  };

  // Walks the chain; returns false if it is damaged (the MCBs before the damage
  // are still in `out`).
  bool Walk(std::vector<Mcb>& out) const;
  Mcb ReadMcb(uint32_t at) const;
  void WriteHeader(uint32_t at, uint8_t signature, uint16_t owner, uint16_t size);
  void WriteNewMcb(uint32_t at, uint8_t signature, uint16_t owner, uint16_t size,
                   const char* name = "");
  // Merges every run of adjacent free blocks into its first block.
  void MergeFree();
  int FindBlock(const std::vector<Mcb>& chain, uint16_t segment) const;

  HostMemory& memory_;
  uint16_t firstMcb_;
  uint32_t arenaEnd_;
  uint16_t psp_ = 0x0100;
  std::string console_;
};

}  // namespace vidi
