// Opening, closing and the two memory blocks, through the far-call path.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>

#include "driver/memory.h"
#include "support/e2e.h"
#include "support/fakes.h"

namespace vidi {
namespace {

using test::Emulation;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

std::optional<DosBlock> BlockAt(const std::vector<DosBlock>& blocks, uint16_t segment) {
  for (const DosBlock& b : blocks)
    if (b.segment == segment) return b;
  return std::nullopt;
}

TEST(OpenDisplay, WithZoomOneReservesOnlyTheBufferAtTheTop) {
  Emulation emu;
  const uint16_t freeBefore = emu.machine().dos().LargestFree();
  std::vector<std::string> results = emu.Results("OpenDisplay 1\nGetWorkBuffer\n");
  const uint16_t seg = emu.state().workBuffer.segment;
  char expected[80];
  std::snprintf(expected, sizeof expected, "= OpenDisplay result=0 bufferSegment=0x%04X status=0", seg);
  EXPECT_THAT(results, ElementsAre(expected, "= GetWorkBuffer result=" + FormatFar(FarPtr{seg, 0})));
  EXPECT_EQ(emu.state().zoomTable, 0);
  std::optional<DosBlock> b = BlockAt(emu.machine().dos().Blocks(), seg);
  ASSERT_TRUE(b.has_value());
  EXPECT_EQ(b->paragraphs, 2048);
  // The spacer is gone: the buffer sits at the top, above all the free memory.
  EXPECT_GE(seg + 2048, 0xA000 - 2);
  EXPECT_EQ(emu.machine().dos().LargestFree(), freeBefore - 2048 - 2);
}

TEST(OpenDisplay, ResetsTheControllerOncePerOpening) {
  Emulation emu;
  emu.machine().tap().SetRecording(true);
  auto resets = [&] {
    int n = 0;
    for (const BusAccess& a : emu.machine().tap().Accesses()) n += a.isOut && a.offset == kControlOffset && a.value == 1;
    emu.machine().tap().Clear();
    return n;
  };
  EXPECT_THAT(emu.Commands("OpenDisplay 2\n"), ElementsAre("0"));
  EXPECT_EQ(resets(), 1);
  const DriverState opened = emu.state();
  EXPECT_THAT(emu.Results("SetZoom 2\nSetXorMode\nOpenDisplay 2\n"), ElementsAre(HasSubstr("status=0")));
  EXPECT_EQ(resets(), 0) << "a second opening sends nothing";
  EXPECT_EQ(emu.state().zoom, 1);
  EXPECT_EQ(emu.state().writeMode, 2);
  EXPECT_EQ(emu.state().zoomTable, opened.zoomTable);
  EXPECT_EQ(emu.state().workBuffer, opened.workBuffer);
  EXPECT_THAT(emu.Commands("CloseDisplay\nOpenDisplay 2\n"), ElementsAre("0"));
  EXPECT_EQ(resets(), 1);
}

TEST(OpenDisplay, OpeningResetsColourValueAndKeepsTheView) {
  Emulation emu;
  emu.Run("SetClipWindow 1 2 300 400\nSetOrigin 5 6\nSetColour 3\nOpenDisplay 1\n");
  EXPECT_EQ(emu.state().colourValue, 15) << "the reset's colour stays until the next SetColour";
  EXPECT_EQ(emu.state().colourIndex, 3);
  emu.Run("CloseDisplay\nOpenDisplay 1\n");
  EXPECT_EQ(emu.state().clipWindow, (ClipWindow{1, 2, 300, 400}));
  EXPECT_EQ(emu.state().origin, (Point16{5, 6}));
}

TEST(ReserveMemory, ZoomTableSizesAndContents) {
  struct Case {
    uint16_t maxZoom;
    uint16_t paragraphs;
  };
  for (Case c : {Case{2, 257}, Case{16, 2049}, Case{31, 3969}, Case{32, 4097}, Case{0, 4097}, Case{100, 4097},
                 Case{65535, 4097}}) {
    SCOPED_TRACE(c.maxZoom);
    EXPECT_EQ(ZoomTableParagraphs(c.maxZoom), c.paragraphs);
    Emulation emu;
    emu.Run("ReserveMemory " + std::to_string(c.maxZoom) + "\n");
    const uint16_t seg = emu.state().zoomTable;
    ASSERT_NE(seg, 0);
    std::optional<DosBlock> b = BlockAt(emu.machine().dos().Blocks(), seg);
    ASSERT_TRUE(b.has_value());
    EXPECT_EQ(b->paragraphs, c.paragraphs);
    const HostMemory& m = emu.machine().memory();
    uint32_t wrong = 0;
    for (uint32_t i = 0; i < 8u * c.paragraphs; ++i)
      wrong += m.Read16(ZoomEntry(seg, static_cast<uint16_t>(i))) != static_cast<uint16_t>(i);
    EXPECT_EQ(wrong, 0u) << "entry i holds i";
    EXPECT_EQ(emu.state().lastBuiltZoom, 0xFFFF);
  }
}

TEST(ReserveMemory, AHeldTableIsKeptWhateverTheZoom) {
  Emulation emu;
  emu.Run("ReserveMemory 2\n");
  const uint16_t table = emu.state().zoomTable;
  emu.Run("ReserveMemory 4\n");
  EXPECT_EQ(emu.state().zoomTable, table);
  EXPECT_EQ(BlockAt(emu.machine().dos().Blocks(), table)->paragraphs, 257);
}

TEST(ReserveMemory, StatusOutcomes) {
  struct Case {
    const char* script;
    uint16_t freeParagraphs;
    const char* result;
    bool table;
    bool buffer;
    uint16_t writeMode;
  };
  const Case cases[] = {
      // Enough for both blocks and their spacers.
      {"ReserveMemory 2", 2050 + 259, "= ReserveMemory result=0 bufferSegment=0x", true, true, 2},
      // The table does not fit: status 8, no buffer, the write mode untouched.
      {"ReserveMemory 2", 258, "= ReserveMemory result=0 status=8", false, false, 0},
      // The table fits, the buffer not: DOS's code for the buffer request.
      {"ReserveMemory 2", 2049 + 259, "= ReserveMemory result=0 status=8", true, false, 2},
      // The buffer needs 2050 paragraphs in the largest block.
      {"OpenDisplay 1", 2049, "= OpenDisplay result=0 status=8", false, false, 2},
      // Within OpenDisplay a missing table is hidden by the buffer's success.
      {"OpenDisplay 32", 4000, "= OpenDisplay result=0 bufferSegment=0x", false, true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    Emulation emu;
    ASSERT_TRUE(emu.machine().dos().LimitLargestFree(c.freeParagraphs));
    std::vector<std::string> results = emu.Results(std::string(c.script) + "\n");
    ASSERT_EQ(results.size(), 1u);
    EXPECT_THAT(results[0], HasSubstr(c.result));
    if (c.buffer) {
      EXPECT_THAT(results[0], HasSubstr(" status=0"));
    }
    EXPECT_EQ(emu.state().zoomTable != 0, c.table);
    EXPECT_EQ(emu.state().workBuffer.segment != 0, c.buffer);
    EXPECT_EQ(emu.state().writeMode, c.writeMode);
    EXPECT_TRUE(emu.machine().dos().ChainIntact());
  }
}

TEST(ReleaseMemory, GivesEverythingBackAndForgetsTheBuild) {
  Emulation emu;
  const uint16_t freeBefore = emu.machine().dos().LargestFree();
  EXPECT_THAT(emu.Results("GetWorkBuffer\n"), ElementsAre("= GetWorkBuffer result=0000:0000"));
  emu.Run("OpenDisplay 8\nSetZoom 8\n");
  EXPECT_EQ(emu.state().lastBuiltZoom, 8);
  EXPECT_THAT(emu.Results("ReleaseMemory\nGetWorkBuffer\n"), ElementsAre("= GetWorkBuffer result=0000:0000"));
  EXPECT_EQ(emu.state().zoomTable, 0);
  EXPECT_EQ(emu.state().lastBuiltZoom, 0xFFFF);
  EXPECT_EQ(emu.state().flipArea, (FarPtr{0, 8192}));
  EXPECT_EQ(emu.state().displayOpen, 0xFF) << "released memory leaves the display open";
  for (int i = 0; i < 20; ++i) emu.Run("OpenDisplay 32\nCloseDisplay\n");
  EXPECT_EQ(emu.machine().dos().LargestFree(), freeBefore) << "no memory is lost over open/close cycles";
  EXPECT_EQ(emu.state().displayOpen, 0);
}

TEST(ReserveMemory, RefusedBufferDoesNotWriteTheSegmentWord) {
  Emulation emu;
  ASSERT_TRUE(emu.machine().dos().LimitLargestFree(100));
  std::vector<uint32_t> writes;
  FarCallResult r;
  // Call directly to see every byte the driver writes.
  const uint16_t seg = emu.machine().hostSegment();
  const uint16_t words[] = {seg, 0x0200, 1, seg, 0x0210};
  r = emu.machine().FarCall(emu.machine().OperationAddress(2), words, &writes);
  EXPECT_EQ(r.stackMoved, 10);
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0], Linear(FarPtr{seg, 0x0210}));
  EXPECT_EQ(emu.machine().memory().Read8(FarPtr{seg, 0x0210}), 8);
}

}  // namespace
}  // namespace vidi

namespace vidi {
namespace {

// The reset leaves the controller in mode 0 and colour value 15: the first
// drawing after an opening sends whichever of the two it wants otherwise, and
// nothing the controller already holds that the driver did not send before.
TEST(OpenDisplay, FirstCommandAfterOpeningSendsModeAndColour) {
  struct Case {
    const char* setup;
    const char* probe;
    std::vector<std::string> commands;
  };
  const char* kFill = "FillBox 0 0 1 1\n";
  const char* kErase = "EraseBox 0 0 1 1\n";
  const Case cases[] = {
      {"", kFill, {"12 65535", "7 0 1023 1 1022"}},  // before any opening
      {"OpenDisplay 1\n", kFill, {"14 2", "12 15", "7 0 1023 1 1022"}},
      {"OpenDisplay 1\nSetColour 3\nSetXorMode\n", kFill, {"14 3", "12 6", "7 0 1023 1 1022"}},
      {"OpenDisplay 1\n", kErase, {"12 0", "7 0 1023 1 1022"}},
      {"OpenDisplay 1\nSetColour 0\n", kFill, {"14 2", "12 0", "7 0 1023 1 1022"}},
      // Reopened: what was sent before the close is no longer what the controller holds.
      {"OpenDisplay 1\nSetColour 3\nFillBox 0 0 1 1\nCloseDisplay\nOpenDisplay 1\nSetColour 3\n", kFill,
       {"14 2", "12 6", "7 0 1023 1 1022"}},
      {"OpenDisplay 1\nEraseBox 0 0 1 1\nCloseDisplay\nOpenDisplay 1\n", kErase, {"12 0", "7 0 1023 1 1022"}},
      {"OpenDisplay 1\nFillBox 0 0 1 1\nCloseDisplay\nOpenDisplay 1\n", kFill, {"14 2", "7 0 1023 1 1022"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setup);
    test::Emulation emu;
    emu.Run(std::string("SetClipWindow 0 0 1023 1023\n") + c.setup);
    EXPECT_EQ(emu.Commands(c.probe), c.commands) << c.probe;
    EXPECT_EQ(emu.Commands(c.probe), std::vector<std::string>{"7 0 1023 1 1022"}) << c.probe;
  }
}

}  // namespace
}  // namespace vidi

namespace vidi {
namespace {

// A DOS whose allocator refuses the block after granting its spacer: the spacer
// is still given back, so no memory is lost.
class RefusingDos : public DosServices {
 public:
  DosResult Allocate(uint16_t paragraphs) override {
    allocations.push_back(paragraphs);
    if (paragraphs == 0xFF00) return {kDosNoMemory, 5000};
    if (allocations.size() == 2) return {kDosOk, 0x2000};
    return {kDosNoMemory, 10};
  }
  DosResult Free(uint16_t segment) override {
    freed.push_back(segment);
    return {};
  }
  DosResult Resize(uint16_t, uint16_t) override { return {}; }
  void PrintString(FarPtr) override {}
  std::vector<uint16_t> allocations, freed;
};

TEST(ReserveMemory, ASpacerIsGivenBackWhenTheBlockAboveItIsRefused) {
  HostMemory memory;
  RefusingDos dos;
  test::FakePorts ports;
  Driver d(Platform{memory, dos, ports});
  const FarPtr segmentWord{0x1000, 0}, status{0x1000, 2};
  memory.Write8(status, 0x55);
  ReserveMemory(d, segmentWord, 1, status);
  EXPECT_EQ(dos.allocations, (std::vector<uint16_t>{0xFF00, 5000 - 2050, 2048}));
  EXPECT_EQ(dos.freed, std::vector<uint16_t>{0x2000});
  EXPECT_EQ(memory.Read8(status), 8);
  EXPECT_EQ(d.state.workBuffer.segment, 0);
}

// Only the blocks the driver holds are given back: holding none, it asks DOS
// for nothing (a free of segment 0 would be a call the host never expects).
TEST(ReleaseMemory, FreesOnlyTheBlocksItHolds) {
  HostMemory memory;
  RefusingDos dos;  // its Free only records the segment
  test::FakePorts ports;
  Driver d(Platform{memory, dos, ports});
  ReleaseMemory(d);
  CloseDisplay(d);
  EXPECT_EQ(dos.freed, std::vector<uint16_t>{});
  d.state.zoomTable = 0x3000;
  d.state.workBuffer.segment = 0x4000;
  d.state.displayOpen = 0xFF;
  CloseDisplay(d);
  EXPECT_EQ(dos.freed, (std::vector<uint16_t>{0x4000, 0x3000}));
  CloseDisplay(d);
  EXPECT_EQ(dos.freed.size(), 2u);
  EXPECT_TRUE(ports.log.empty()) << "closing sends the controller nothing";
}

}  // namespace
}  // namespace vidi
