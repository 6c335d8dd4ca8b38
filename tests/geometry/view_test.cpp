// The view transform: zoom table builds, lookups and the mapping to the screen.
#include <gtest/gtest.h>

#include "driver/memory.h"
#include "support/e2e.h"
#include "geometry/view.h"

namespace vidi {
namespace {

using test::Emulation;

// Calls SetZoom(z) and returns how many bytes it wrote, checking they all lie in
// the zoom table block.
size_t SetZoomWrites(Emulation& emu, uint16_t z) {
  std::vector<uint32_t> writes;
  const uint16_t words[] = {z};
  FarCallResult r = emu.machine().FarCall(emu.machine().OperationAddress(10), words, &writes);
  EXPECT_EQ(r.stackMoved, 2);
  const uint32_t start = Linear(FarPtr{emu.state().zoomTable, 0});
  const uint32_t end = start + 16u * emu.state().zoomTableParagraphs;
  for (uint32_t a : writes) EXPECT_TRUE(a >= start && a < end) << "write outside the table at " << a;
  return writes.size();
}

TEST(SetZoom, RebuildsOnlyForANewZoom) {
  struct Case {
    std::vector<uint16_t> zooms;
    int builds;
  };
  for (const Case& c : {Case{{3, 1, 3}, 1}, Case{{3, 4, 3}, 3}, Case{{2, 2, 1, 1, 2}, 1}, Case{{5, 1, 6, 1, 5}, 3}}) {
    Emulation emu;
    emu.Run("OpenDisplay 8\n");
    int builds = 0;
    for (uint16_t z : c.zooms) {
      builds += SetZoomWrites(emu, z) > 0;
      EXPECT_EQ(emu.state().zoom, z);
    }
    EXPECT_EQ(builds, c.builds);
  }
}

// ZoomTable and MapToScreen read the native driver's table and mapping
// directly (the x86 run leaves them out).
TEST(ZoomTable, BuildsValueRunsUpToTheValueCount) {
  struct Case {
    uint16_t z, count, lastValue;
  };
  for (Case c : {Case{2, 1024, 1023}, Case{16, 1024, 1023}, Case{31, 1024, 1023}, Case{32, 1023, 1022},
                 Case{40, 819, 818}, Case{64, 511, 510}, Case{100, 327, 326}}) {
    SCOPED_TRACE(c.z);
    EXPECT_EQ(ZoomValueCount(c.z), c.count);
    Emulation emu;
    emu.Run("OpenDisplay 100\n");
    EXPECT_EQ(SetZoomWrites(emu, c.z), 2u * c.count * c.z);
    Driver& d = emu.machine().driver();
    const uint16_t built = static_cast<uint16_t>(c.count * c.z);
    EXPECT_EQ(ZoomLookup(d, built - 1), c.lastValue);
    EXPECT_EQ(ZoomLookup(d, static_cast<uint16_t>(c.z * 7 + c.z - 1)), 7);
    EXPECT_EQ(ZoomLookup(d, built), built) << "entries past the build keep the reservation's values";
  }
}

TEST(MapToScreen, AnchorsAtTheWindowCornerAndDividesByTheZoom) {
  Emulation emu;
  emu.Run("OpenDisplay 2\nSetZoom 2\nSetClipWindow 100 50 900 900\nSetOrigin 10 20\n");
  Driver& d = emu.machine().driver();
  struct Case {
    int16_t x, y, sx, sy;
  };
  for (Case c : {Case{100, 50, 10, 20}, Case{101, 51, 10, 20}, Case{102, 52, 11, 21}, Case{103, 53, 11, 21},
                 Case{900, 900, 410, 445}}) {
    Point16 p = MapToScreen(d, c.x, c.y);
    EXPECT_EQ(p.x, c.sx) << c.x;
    EXPECT_EQ(p.y, c.sy) << c.y;
  }
  emu.Run("SetZoom 1\n");
  EXPECT_EQ(MapToScreen(d, 103, 53).x, 13) << "zoom 1 does not read the table";
}

// Zooms the table cannot serve: no write outside the driver's blocks, and
// lookups that compute the division the table would have held.
TEST(ZoomTable, ZoomsWithoutASuitableTableStaySafe) {
  Emulation emu;
  SetZoomWrites(emu, 0);
  EXPECT_EQ(emu.state().zoom, 1) << "zoom 0 is ignored";
  EXPECT_EQ(SetZoomWrites(emu, 3), 0u) << "no table reserved: nothing is built";
  EXPECT_EQ(emu.state().zoom, 3);
  Driver& d = emu.machine().driver();
  EXPECT_EQ(ZoomLookup(d, 10), 3);
  EXPECT_EQ(ZoomLookup(d, 65535), 21845);

  Emulation small;
  small.Run("OpenDisplay 2\n");  // 2056 entries
  EXPECT_EQ(SetZoomWrites(small, 8), 2u * 2056) << "the build stops at the block's end";
  Driver& s = small.machine().driver();
  EXPECT_EQ(ZoomLookup(s, 2055), 256);
  EXPECT_EQ(ZoomLookup(s, 8000), 1000) << "beyond the block the lookup divides";
  SetZoomWrites(small, 0);
  EXPECT_EQ(small.state().zoom, 8);
}

TEST(ViewOperations, StoreTheirValues) {
  Emulation emu;
  EXPECT_EQ(emu.Results("GetZoom\n")[0], "= GetZoom result=1");
  emu.Run("SetClipWindow -5 -6 7 8\nSetOrigin -1 300\n");
  EXPECT_EQ(emu.state().clipWindow, (ClipWindow{-5, -6, 7, 8}));
  EXPECT_EQ(emu.state().origin, (Point16{-1, 300}));
  EXPECT_EQ(emu.Results("OpenDisplay 4\nSetZoom 4\nGetZoom\n")[1], "= GetZoom result=4");
}

}  // namespace
}  // namespace vidi
