/*
 * Checks a DOS memory manager that keeps its whole state as a chain of 16-byte MCB headers in
 * emulated memory, and the '$'-terminated console printing beside it. Most cases allocate, free or
 * resize and then compare the decoded block list, the error with its value, and often the raw
 * header bytes. The fixtures build on one another: a base with a fixed arena and owner, then
 * layouts made by a set order of allocations, so expected segments follow from adding sizes plus
 * one header paragraph per block. A block's segment is its header's paragraph plus one.
 */
#include "platform/emulated/emulated_dos.h"

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace vidi {

// Sits in DosBlock's own namespace, outside the unnamed one, so that googletest finds it by
// argument-dependent lookup and prints failed comparisons readably. With four-digit fields the
// text is 34 characters, which fits the buffer.
void PrintTo(const DosBlock& b, std::ostream* os) {
  char text[48];
  std::snprintf(text, sizeof text, "{seg %04X, %04X paras, owner %04X}", b.segment, b.paragraphs,
                b.owner);
  *os << text;
}

namespace {

// The two bytes of this owner differ, so an owner stored in the wrong byte order would show up in
// the raw header checks.
constexpr uint16_t kPsp = 0x0ABC;
// Paragraph of the first MCB, not of the first block: the first block starts at 0101h. kEnd is
// exclusive, so a single block over the whole arena has A000h - 0101h = 9EFFh paragraphs.
constexpr uint16_t kFirst = 0x0100;
constexpr uint16_t kEnd = 0xA000;

// One header decoded straight from memory, so the stored bytes can be checked apart from what
// Blocks() reports.
struct RawMcb {
  uint8_t signature;
  uint16_t owner;
  uint16_t size;
  std::string name;  // bytes 8..15 up to the first zero
};

// Takes the header's segment, which is one below the segment Allocate returns. Owner and size are
// little-endian at offsets 1 and 3: bytes FFh 9Eh give a size of 9EFFh.
RawMcb ReadRaw(const HostMemory& mem, uint32_t mcbSegment) {
  uint32_t a = mcbSegment * 16;
  RawMcb m{mem.At(a), static_cast<uint16_t>(mem.At(a + 1) | mem.At(a + 2) << 8),
           static_cast<uint16_t>(mem.At(a + 3) | mem.At(a + 4) << 8), ""};
  // A name that fills all eight bytes has no zero after it, so the bound at 16 ends the loop.
  for (uint32_t i = 8; i < 16 && mem.At(a + i) != 0; ++i) m.name.push_back(static_cast<char>(mem.At(a + i)));
  return m;
}

// The signature bytes of the chain as stored, e.g. "MMZ".
std::string Signatures(const HostMemory& mem, const EmulatedDos& dos) {
  std::string s;
  // The order and number of letters come from Blocks(), but the letters are read from memory. A
  // block at 0101h has its signature at byte 0100h * 16 = 1000h.
  for (const DosBlock& b : dos.Blocks()) s.push_back(static_cast<char>(mem.At((b.segment - 1u) * 16)));
  return s;
}

class DosTest : public ::testing::Test {
 protected:
  DosTest() { dos.SetCurrentPsp(kPsp); }

  // Uses EXPECT because googletest's ASSERT macros return without a value and so need a void
  // function. After a failure the caller still gets r.value, which is then not a segment.
  uint16_t MustAllocate(uint16_t paragraphs) {
    DosResult r = dos.Allocate(paragraphs);
    EXPECT_TRUE(r.ok()) << "Allocate(" << paragraphs << ") error " << r.error;
    return r.value;
  }

  // Must stay above dos: members are constructed in declaration order, and the constructor of dos
  // writes its first header into mem.
  HostMemory mem;
  EmulatedDos dos{mem, kFirst, kEnd};
};

TEST(EmulatedDosConstruction, WritesOneFreeLastBlockOverTheArena) {
  HostMemory mem;
  // Fills the header's place with garbage first, so the comparison below shows that the
  // constructor writes all 16 bytes, the zero ones included.
  for (uint32_t i = 0; i < 16; ++i) mem.At(kFirst * 16 + i) = 0xCC;
  EmulatedDos dos(mem, kFirst, kEnd);

  const uint8_t expected[16] = {'Z', 0x00, 0x00, 0xFF, 0x9E, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(&mem.Bytes()[kFirst * 16], expected, 16), 0);
  EXPECT_EQ(dos.Blocks(), (std::vector<DosBlock>{{0x0101, 0x9EFF, 0}}));
  EXPECT_TRUE(dos.ChainIntact());
  EXPECT_EQ(dos.LargestFree(), 0x9EFF);
}

// Each split costs one paragraph for the new header. The 10h block covers 0101h to 0110h, the next
// header lies at 0111h and the rest shrinks by 11h; the 20h block then takes 21h more, 32h in
// total.
TEST_F(DosTest, AllocateTakesTheLowEndAndLeavesTheRestFreeAfterIt) {
  EXPECT_EQ(MustAllocate(0x10), 0x0101);
  RawMcb a = ReadRaw(mem, 0x0100);
  EXPECT_EQ(a.signature, 'M');
  EXPECT_EQ(a.owner, kPsp);
  EXPECT_EQ(a.size, 0x10);
  RawMcb rest = ReadRaw(mem, 0x0111);
  EXPECT_EQ(rest.signature, 'Z');
  EXPECT_EQ(rest.owner, 0);
  EXPECT_EQ(rest.size, 0x9EFF - 0x11);

  dos.SetCurrentPsp(0x2000);
  EXPECT_EQ(MustAllocate(0x20), 0x0112);
  EXPECT_EQ(dos.Blocks(), (std::vector<DosBlock>{
                              {0x0101, 0x10, kPsp}, {0x0112, 0x20, 0x2000}, {0x0133, 0x9EFF - 0x32, 0}}));
  EXPECT_EQ(Signatures(mem, dos), "MMZ");
}

// A 16-paragraph arena: how the remainder of the chosen block is handled.
TEST(EmulatedDosSplit, RemainderBecomesAFreeBlockUnlessNothingIsLeft) {
  // The owner that blocks get here, as these cases allocate without calling SetCurrentPsp first.
  constexpr uint16_t P = 0x0100;
  struct Case {
    uint16_t request;
    uint16_t error;
    uint16_t value;
    std::vector<DosBlock> blocks;
    const char* signatures;
  } cases[] = {
      {0x10, kDosOk, 0x101, {{0x101, 0x10, P}}, "Z"},                       // exact fit
      {0x0F, kDosOk, 0x101, {{0x101, 0x0F, P}, {0x111, 0, 0}}, "MZ"},        // one paragraph left
      {0x0E, kDosOk, 0x101, {{0x101, 0x0E, P}, {0x110, 1, 0}}, "MZ"},
      {0x00, kDosOk, 0x101, {{0x101, 0, P}, {0x102, 0x0F, 0}}, "MZ"},
      {0x11, kDosNoMemory, 0x10, {{0x101, 0x10, 0}}, "Z"},
      {0xFFFF, kDosNoMemory, 0x10, {{0x101, 0x10, 0}}, "Z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    HostMemory mem;
    // The header takes 0100h, leaving 0101h to 0110h, which is 10h paragraphs. A request for 0Fh
    // leaves one paragraph, used up by the new header, so the free block after it starts at 0111h
    // with size 0. A refused request returns the largest free size, 10h, as its value.
    EmulatedDos dos(mem, 0x0100, 0x0111);
    DosResult r = dos.Allocate(c.request);
    EXPECT_EQ(r.error, c.error);
    EXPECT_EQ(r.value, c.value);
    EXPECT_EQ(dos.Blocks(), c.blocks);
    EXPECT_EQ(Signatures(mem, dos), c.signatures);
    EXPECT_TRUE(dos.ChainIntact());
  }
}

// Blocks A 30h, B 20h, C 10h, D 40h, then E takes the rest: nothing is free.
class DosFullTest : public DosTest {
 protected:
  // Headers included, the segments come out as a = 0101h, b = 0132h, c = 0153h, d = 0164h and e =
  // 01A5h. The request for LargestFree() is an exact fit, so no free block remains after e.
  void SetUp() override {
    a = MustAllocate(0x30);
    b = MustAllocate(0x20);
    c = MustAllocate(0x10);
    d = MustAllocate(0x40);
    e = MustAllocate(dos.LargestFree());
    ASSERT_EQ(dos.LargestFree(), 0);
  }
  uint16_t a = 0, b = 0, c = 0, d = 0, e = 0;
};

TEST_F(DosFullTest, FirstFitTakesTheLowestFreeBlockThatFits) {
  ASSERT_TRUE(dos.Free(a).ok());
  ASSERT_TRUE(dos.Free(c).ok());
  EXPECT_EQ(MustAllocate(0x10), a);  // C would fit exactly, but A comes first
  // The 30h block is split: 10h used, one paragraph for the new header, 1Fh left.
  EXPECT_EQ(dos.Blocks()[1], (DosBlock{static_cast<uint16_t>(a + 0x11), 0x1F, 0}));
}

TEST_F(DosFullTest, AdjacentFreeBlocksCountAndAllocateAsOne) {
  ASSERT_TRUE(dos.Free(b).ok());
  ASSERT_TRUE(dos.Free(c).ok());
  ASSERT_TRUE(dos.Free(d).ok());
  // The 2 stands for the headers of C and D, which become usable space when the blocks merge; B's
  // header stays as that of the merged block. The sum is 72h.
  constexpr uint16_t kMerged = 0x20 + 0x10 + 0x40 + 2;
  EXPECT_EQ(dos.LargestFree(), kMerged);

  DosResult refused = dos.Allocate(kMerged + 1);
  EXPECT_EQ(refused.error, kDosNoMemory);
  EXPECT_EQ(refused.value, kMerged);

  EXPECT_EQ(MustAllocate(kMerged), b);
  // The size of the last block is taken from the result itself, so this line checks just its
  // segment and owner.
  EXPECT_EQ(dos.Blocks(), (std::vector<DosBlock>{{a, 0x30, kPsp}, {b, kMerged, kPsp}, {e, dos.Blocks()[2].paragraphs, kPsp}}));
  EXPECT_TRUE(dos.ChainIntact());
}

TEST_F(DosFullTest, FreeingTheLastBlockKeepsItLastAndFree) {
  ASSERT_TRUE(dos.Free(d).ok());
  ASSERT_TRUE(dos.Free(e).ok());
  // From d to the end of the arena: D's 40h, E's former header and E's 9E5Bh, together 9E9Ch.
  uint16_t top = static_cast<uint16_t>(kEnd - d);
  EXPECT_EQ(dos.LargestFree(), top);
  EXPECT_EQ(MustAllocate(top), d);
  EXPECT_EQ(Signatures(mem, dos), "MMMZ");
}

TEST_F(DosFullTest, FreeAndResizeRejectSegmentsThatAreNotBlocksOfTheChain) {
  // A paragraph inside B that looks like an MCB must not count as one.
  uint32_t fake = (b + 4u) * 16;
  // With this, b + 5 has a plausible owned header of one paragraph right below it. Its bytes
  // cannot show that it is no block; the links of the chain do, since they step from B's header
  // straight to C's.
  mem.At(fake) = 'M';
  mem.At(fake + 1) = kPsp & 0xFF;
  mem.At(fake + 2) = kPsp >> 8;
  mem.At(fake + 3) = 1;
  // Taken after the fake header is planted, so the later comparison covers just what the rejected
  // calls might write.
  std::vector<uint8_t> before = mem.Bytes();

  // In order: zero, the first header instead of its block, a paragraph inside A, the block of the
  // fake header, the exclusive end of the arena, and the highest segment.
  const uint16_t notBlocks[] = {0x0000, kFirst, static_cast<uint16_t>(a + 1), static_cast<uint16_t>(b + 5),
                                kEnd, 0xFFFF};
  for (uint16_t segment : notBlocks) {
    SCOPED_TRACE(segment);
    EXPECT_EQ(dos.Free(segment).error, kDosBadBlock);
    EXPECT_EQ(dos.Resize(segment, 1).error, kDosBadBlock);
  }
  EXPECT_EQ(mem.Bytes(), before);

  ASSERT_TRUE(dos.Free(b).ok());
  RawMcb freed = ReadRaw(mem, b - 1u);
  EXPECT_EQ(freed.owner, 0);
  EXPECT_EQ(freed.size, 0x20);
}

// A 20h, a free hole H of 10h, C 10h (both owned by kPsp), then the free rest R.
constexpr uint16_t kA = 0x0101, kH = 0x0122, kC = 0x0133, kR = 0x0144;
// 9EBCh paragraphs. Each constant before it is the previous segment plus that block's size plus
// one header, as in 0101h + 20h + 1 = 0122h.
constexpr uint16_t kRest = kEnd - kR;

// Growing over a free block also gains its header: A can reach 20h + 1 + 10h = 31h, and C can
// reach 10h + 1 + kRest. A refused resize returns that limit as its value and leaves the block at
// its old size, while a successful one returns 0.
TEST(EmulatedDosResize, ShrinksAndGrowsIntoTheFreeBlocksAbove) {
  struct Case {
    const char* what;
    uint16_t segment;
    uint16_t paragraphs;
    uint16_t error;
    uint16_t value;
    std::vector<DosBlock> blocks;
  } cases[] = {
      {"shrink, freed part merges with the hole", kA, 0x10, kDosOk, 0,
       {{kA, 0x10, kPsp}, {0x112, 0x20, 0}, {kC, 0x10, kPsp}, {kR, kRest, 0}}},
      {"same size keeps the hole", kA, 0x20, kDosOk, 0,
       {{kA, 0x20, kPsp}, {kH, 0x10, 0}, {kC, 0x10, kPsp}, {kR, kRest, 0}}},
      {"grow into the whole hole", kA, 0x31, kDosOk, 0,
       {{kA, 0x31, kPsp}, {kC, 0x10, kPsp}, {kR, kRest, 0}}},
      {"grow leaving one paragraph", kA, 0x30, kDosOk, 0,
       {{kA, 0x30, kPsp}, {0x132, 0, 0}, {kC, 0x10, kPsp}, {kR, kRest, 0}}},
      {"too big: the hole is all there is", kA, 0x32, kDosNoMemory, 0x31,
       {{kA, 0x20, kPsp}, {kH, 0x10, 0}, {kC, 0x10, kPsp}, {kR, kRest, 0}}},
      {"shrink to 0 below the free rest", kC, 0, kDosOk, 0,
       {{kA, 0x20, kPsp}, {kH, 0x10, 0}, {kC, 0, kPsp}, {kC + 1, kRest + 0x10, 0}}},
      {"grow to the end of the arena", kC, kRest + 0x11, kDosOk, 0,
       {{kA, 0x20, kPsp}, {kH, 0x10, 0}, {kC, kRest + 0x11, kPsp}}},
      {"past the end of the arena", kC, kRest + 0x12, kDosNoMemory, kRest + 0x11,
       {{kA, 0x20, kPsp}, {kH, 0x10, 0}, {kC, 0x10, kPsp}, {kR, kRest, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HostMemory mem;
    EmulatedDos dos(mem, kFirst, kEnd);
    dos.SetCurrentPsp(kPsp);
    ASSERT_EQ(dos.Allocate(0x20).value, kA);
    ASSERT_EQ(dos.Allocate(0x10).value, kH);
    ASSERT_EQ(dos.Allocate(0x10).value, kC);
    ASSERT_TRUE(dos.Free(kH).ok());
    dos.SetCurrentPsp(0x3000);  // resizing keeps the block's own owner

    DosResult r = dos.Resize(c.segment, c.paragraphs);
    EXPECT_EQ(r.error, c.error);
    EXPECT_EQ(r.value, c.value);
    EXPECT_EQ(dos.Blocks(), c.blocks);
    EXPECT_TRUE(dos.ChainIntact());
    EXPECT_EQ(Signatures(mem, dos).back(), 'Z');
  }
}

// The second block's header is at 0111h. Writing FFh at offset 4 replaces the high byte of its
// size and gives FF10h; in the last case the low byte DDh becomes DEh, so the chain ends one
// paragraph past the arena.
TEST(EmulatedDosDamage, DamagedChainGivesArenaTrashedAndChangesNothing) {
  struct Case {
    const char* what;
    uint32_t address;  // byte offset from the MCB of the second block
    uint8_t value;
  } cases[] = {
      {"bad signature", 0, 'X'},
      {"size runs past the arena", 4, 0xFF},
      // The MCB of the free rest is at 122h, its size 9EDDh.
      {"last block marked 'M'", 0x11 * 16, 'M'},
      {"last block one paragraph too long", 0x11 * 16 + 3, 0xDE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HostMemory mem;
    EmulatedDos d(mem, kFirst, kEnd);
    uint16_t a = d.Allocate(0x10).value;
    ASSERT_EQ(d.Allocate(0x10).value, 0x0112);
    mem.At(0x0111 * 16 + c.address) = c.value;
    std::vector<uint8_t> before = mem.Bytes();

    EXPECT_FALSE(d.ChainIntact());
    EXPECT_EQ(d.Allocate(1).error, kDosArenaTrashed);
    // Even the oversized request used to learn the largest free size must report the damage, not a
    // plain lack of memory.
    EXPECT_EQ(d.Allocate(0xFFFF).error, kDosArenaTrashed);
    EXPECT_EQ(d.Free(a).error, kDosArenaTrashed);
    EXPECT_EQ(d.Resize(a, 1).error, kDosArenaTrashed);
    // Zero is also the answer for a full arena, so the size alone does not tell a caller that the
    // chain is damaged.
    EXPECT_EQ(d.LargestFree(), 0);
    EXPECT_FALSE(d.LimitLargestFree(1));
    EXPECT_EQ(mem.Bytes(), before);
    // The undamaged block ahead of the bad header is still listed. Its owner is 0100h because no
    // PSP was set.
    EXPECT_EQ(d.Blocks().front(), (DosBlock{a, 0x10, 0x0100}));
  }
}

// A1 18h and A2 17h (adjacent, both freed), B 10h, then the free rest.
class DosLimitTest : public DosTest {
 protected:
  // Once freed, the two lower blocks count as one of 18h + 1 + 17h = 30h paragraphs. B at 0132h
  // stays allocated and keeps that area apart from the free rest.
  void SetUp() override {
    uint16_t a1 = MustAllocate(0x18);
    uint16_t a2 = MustAllocate(0x17);
    b = MustAllocate(0x10);
    ASSERT_TRUE(dos.Free(a1).ok());
    ASSERT_TRUE(dos.Free(a2).ok());
    rest = static_cast<uint16_t>(b + 0x11);
  }
  uint16_t b = 0, rest = 0;
};

TEST_F(DosLimitTest, CutsEveryLargerFreeBlockDownWithASystemBlockBelowIt) {
  // The free part stays at the high end of each area. Of the 30h paragraphs, 20h stay free and one
  // holds their header, which leaves a system block of 0Fh at 0101h and the free block at 0111h.
  ASSERT_TRUE(dos.LimitLargestFree(0x20));
  uint16_t restSize = static_cast<uint16_t>(kEnd - rest);
  EXPECT_EQ(dos.Blocks(), (std::vector<DosBlock>{{0x0101, 0x0F, kSystemPsp},
                                                 {0x0111, 0x20, 0},
                                                 {b, 0x10, kPsp},
                                                 {rest, static_cast<uint16_t>(restSize - 0x21), kSystemPsp},
                                                 {static_cast<uint16_t>(kEnd - 0x20), 0x20, 0}}));
  EXPECT_EQ(Signatures(mem, dos), "MMMMZ");
  EXPECT_EQ(ReadRaw(mem, 0x0100).name, "SC");
  EXPECT_EQ(ReadRaw(mem, rest - 1u).name, "SC");
  EXPECT_EQ(dos.LargestFree(), 0x20);
  DosResult r = dos.Allocate(0xFF00);
  EXPECT_EQ(r.error, kDosNoMemory);
  EXPECT_EQ(r.value, 0x20);
}

TEST_F(DosLimitTest, LimitAtOrAboveTheLargestBlock) {
  uint16_t largest = dos.LargestFree();
  std::vector<uint8_t> before = mem.Bytes();
  // A limit that no free block reaches cannot become the largest size, so the call reports false
  // and writes nothing.
  EXPECT_FALSE(dos.LimitLargestFree(largest + 1));
  EXPECT_EQ(mem.Bytes(), before);

  ASSERT_TRUE(dos.LimitLargestFree(largest));
  EXPECT_EQ(dos.LargestFree(), largest);
  EXPECT_EQ(dos.Blocks().back(), (DosBlock{rest, largest, 0}));

  // One below the largest is the tightest cut: the single spare paragraph becomes the free block's
  // header, and the system block below it has size 0.
  ASSERT_TRUE(dos.LimitLargestFree(largest - 1));
  const std::vector<DosBlock> blocks = dos.Blocks();
  EXPECT_EQ(blocks[blocks.size() - 2], (DosBlock{rest, 0, kSystemPsp}));
  EXPECT_EQ(blocks.back(), (DosBlock{static_cast<uint16_t>(rest + 1), static_cast<uint16_t>(largest - 1), 0}));
  EXPECT_EQ(dos.LargestFree(), largest - 1);
}

// How the driver puts a p-paragraph block at the top of free memory: learn the
// largest free block L, allocate a spacer of L - (p + gap), allocate p, free the
// spacer. Returns the block's segment.
uint16_t PlaceAtTop(EmulatedDos& dos, uint16_t p, uint16_t gap) {
  DosResult probe = dos.Allocate(0xFF00);
  EXPECT_EQ(probe.error, kDosNoMemory);
  // Needs p + gap to be no more than the probed size, or the subtraction wraps. With L = 9EFFh, p
  // = 10h and gap 1 the spacer is 9EEEh at 0101h, the next header is at 9FEFh and the block runs
  // from 9FF0h to the end at A000h.
  DosResult spacer = dos.Allocate(static_cast<uint16_t>(probe.value - (p + gap)));
  EXPECT_TRUE(spacer.ok());
  DosResult block = dos.Allocate(p);
  EXPECT_TRUE(block.ok());
  // Freed last: while the spacer is held it fills the low part, which is what pushes the second
  // allocation to the top.
  EXPECT_TRUE(dos.Free(spacer.value).ok());
  return block.value;
}

TEST(EmulatedDosTopBlock, DriverPatternPutsTheBlockAtTheTopOfTheFreeArea) {
  struct Case {
    const char* what;
    uint16_t firstMcb, arenaEnd;
    uint16_t below;   // paragraphs allocated below first (0: none)
    uint16_t limit;   // LimitLargestFree value (0: none)
    uint16_t p;
  } cases[] = {
      {"whole arena", kFirst, kEnd, 0, 0, 0x10},
      {"blocks below", kFirst, kEnd, 0x200, 0, 0x123},
      {"free area capped by a system block", kFirst, kEnd, 0x40, 0x1000, 0x80},
      {"arena at the top of the address space", 0xF000, 0xFFFF, 0, 0, 0x0FF0},
  };
  for (const Case& c : cases) {
    // Gap 1 pays for the header of the placed block alone; gap 2 leaves one paragraph over.
    for (uint16_t gap : {1, 2}) {
      SCOPED_TRACE(std::string(c.what) + ", gap " + std::to_string(gap));
      HostMemory mem;
      EmulatedDos dos(mem, c.firstMcb, c.arenaEnd);
      if (c.below) {
        ASSERT_TRUE(dos.Allocate(c.below).ok());
      }
      if (c.limit) {
        ASSERT_TRUE(dos.LimitLargestFree(c.limit));
      }
      // Top of the free area: the end of the arena, or the system block's MCB.
      std::vector<DosBlock> blocks = dos.Blocks();
      uint32_t top = blocks.back().owner == kSystemPsp ? blocks.back().segment - 1u : c.arenaEnd;

      uint16_t seg = PlaceAtTop(dos, c.p, gap);
      std::vector<DosBlock> after = dos.Blocks();
      size_t i = 0;
      while (after[i].segment != seg) ++i;
      EXPECT_EQ(after[i].paragraphs, c.p);
      if (gap == 1) {
        // The spacer leaves exactly p paragraphs: the block ends at the top.
        EXPECT_EQ(seg + c.p, top);
      } else {
        // One paragraph more: DOS leaves it as a 0-size free block above.
        EXPECT_EQ(seg + c.p, top - 1);
        ASSERT_LT(i + 1, after.size());
        EXPECT_EQ(after[i + 1], (DosBlock{static_cast<uint16_t>(top), 0, 0}));
      }
      EXPECT_TRUE(dos.ChainIntact());
    }
  }
}

TEST(EmulatedDosEdges, ArenasAtTheEndsOfTheAddressSpace) {
  HostMemory mem;
  EmulatedDos high(mem, 0xF000, 0xFFFF);
  DosResult r = high.Allocate(0xFF00);
  EXPECT_EQ(r.error, kDosNoMemory);
  EXPECT_EQ(r.value, 0x0FFE);
  EXPECT_EQ(high.Allocate(0x0FFE).value, 0xF001);
  // The sum F001h + FFFFh does not fit in 16 bits, so a wrapped end must not be taken for a small
  // one. The value is the most the block could have.
  EXPECT_EQ(high.Resize(0xF001, 0xFFFF).value, 0x0FFE);
  EXPECT_TRUE(high.Free(0xF001).ok());

  HostMemory mem2;
  EmulatedDos empty(mem2, 0x0200, 0x0100);  // no room: one 0-size block
  EXPECT_EQ(empty.Blocks(), (std::vector<DosBlock>{{0x0201, 0, 0}}));
  EXPECT_EQ(empty.Allocate(1).error, kDosNoMemory);
  // A block of size 0 still satisfies a request for 0 paragraphs, so this succeeds where the
  // request for 1 fails.
  EXPECT_EQ(empty.Allocate(0).value, 0x0201);

  HostMemory mem3;
  EmulatedDos last(mem3, 0xFFFF, 0xFFFF);  // MCB in the last paragraph of memory
  EXPECT_TRUE(last.ChainIntact());
  EXPECT_EQ(last.Allocate(1).error, kDosNoMemory);
}

class DosConsoleTest : public ::testing::Test {
 protected:
  // Stops at the C string's terminator without storing it, so the text must carry its own '$'
  // where printing is to end.
  void Put(FarPtr at, const char* text) {
    for (size_t i = 0; text[i]; ++i) mem.Write8(Advance(at, static_cast<uint16_t>(i)), static_cast<uint8_t>(text[i]));
  }
  HostMemory mem;
  EmulatedDos dos{mem};
};

// The text after the first '$' is not printed, and a string that starts with '$' adds nothing.
// Taking the output also empties it, so the second call returns an empty string.
TEST_F(DosConsoleTest, PrintsUpToTheDollarAndAccumulatesUntilTaken) {
  Put({0x2000, 0x10}, "Hello$world$");
  Put({0x2000, 0x40}, "$");
  Put({0x2000, 0x50}, "\r\nok$");
  dos.PrintString({0x2000, 0x10});
  dos.PrintString({0x2000, 0x40});
  dos.PrintString({0x2000, 0x50});
  EXPECT_EQ(dos.TakeConsoleOutput(), "Hello\r\nok");
  EXPECT_EQ(dos.TakeConsoleOutput(), "");
}

// The text lies at offsets FFFEh, FFFFh and then 0000h of the same segment, where the '$' follows
// the C. Linear addressing would instead go on from 3FFFFh to 40000h, which is 4000:0000.
TEST_F(DosConsoleTest, TextWrapsInsideItsSegment) {
  Put({0x3000, 0xFFFE}, "AB");
  Put({0x3000, 0x0000}, "C$");
  mem.Write8({0x4000, 0x0000}, 'X');  // what would follow without the wrap
  dos.PrintString({0x3000, 0xFFFE});
  EXPECT_EQ(dos.TakeConsoleOutput(), "ABC");
}

// No '$' is placed in memory here. Starting at 1234h, the read wraps and takes each of the 65536
// offsets once, so a missing terminator cannot make it run forever.
TEST_F(DosConsoleTest, MissingDollarStopsAfterOneSegment) {
  dos.PrintString({0x5000, 0x1234});
  std::string out = dos.TakeConsoleOutput();
  EXPECT_EQ(out.size(), 65536u);
}

}  // namespace
}  // namespace vidi
