// The screen-extent query and the one-slot save and restore of the drawing state.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/e2e.h"

namespace vidi {
namespace {

using test::Emulation;
using test::kOpenFullScreen;
using Lines = std::vector<std::string>;

TEST(Queries, ScreenExtentIsTheLargestCoordinates) {
  Emulation emu;
  EXPECT_EQ(emu.Results("GetScreenExtent"), (Lines{"= GetScreenExtent maxX=1023 maxY=1023"}));
}

// None of them talks to the controller, and a restored colour is sent with the
// next drawing command.
TEST(Queries, SendNothingThemselves) {
  Emulation emu;
  emu.Run(std::string(kOpenFullScreen) + "SetColour 3\n");
  EXPECT_EQ(emu.Commands("SaveState\nSetColour 2\nGetScreenExtent\nRestoreState\nRestoreState"), Lines{});
  EXPECT_EQ(emu.Commands("FillBox 0 0 0 0"), (Lines{"14 2", "12 6", "7 0 1023 0 1023"}));
}

TEST(SavedState, RestoreBringsBackPenWindowOriginAndColour) {
  Emulation emu;
  emu.Run(std::string(kOpenFullScreen) + "SetColour 3\nSetClipWindow 10 20 30 40\nSetOrigin 7 8\nMoveTo -1 2\n");
  emu.Run("SaveState");
  const SavedState saved = emu.state().savedState;

  emu.Run("MoveTo 5 5\nSetClipWindow 1 2 3 4\nSetColour 2\nSetOrigin 0 0\n");
  for (int restore = 1; restore <= 2; ++restore) {
    SCOPED_TRACE(restore);
    emu.Run("RestoreState");
    const DriverState s = emu.state();
    EXPECT_EQ(s.pen, (Point16{-1, 2}));
    EXPECT_EQ(s.clipWindow, (ClipWindow{10, 20, 30, 40}));
    EXPECT_EQ(s.origin, (Point16{7, 8}));
    EXPECT_EQ(s.colourIndex, 3);
    EXPECT_EQ(s.colourValue, 6);
    EXPECT_EQ(s.zoom, 1);
    EXPECT_EQ(s.savedState, saved);
  }
  EXPECT_EQ(emu.Results("GetColour"), (Lines{"= GetColour result=3"}));
}

// The saved index passes through the colour map in force at the restore.
TEST(SavedState, RestoredColourGoesThroughTheGhostMap) {
  Emulation emu;
  emu.Run(std::string(kOpenFullScreen) + "SetColour 3\nSaveState\nSetGhostMode\nRestoreState\n");
  EXPECT_EQ(emu.Results("GetColour"), (Lines{"= GetColour result=15"}));
  EXPECT_EQ(emu.state().colourValue, 15);
  EXPECT_EQ(emu.state().writeMode, 3);  // the mode is not part of the slot
}

// The zoom comes back without a rebuild and lookups use the table built for it.
TEST(SavedState, RestoredZoomUsesTheTableLastBuilt) {
  Emulation emu;
  emu.Run(std::string(kOpenFullScreen) + "SetZoom 4\nSaveState\nSetZoom 1\nRestoreState\n");
  EXPECT_EQ(emu.state().zoom, 4);
  EXPECT_EQ(emu.state().lastBuiltZoom, 4);
  EXPECT_EQ(emu.Results("GetZoom"), (Lines{"= GetZoom result=4"}));
  EXPECT_EQ(emu.Commands("FillBox 0 0 7 7"), (Lines{"14 2", "12 15", "7 0 1023 1 1022"}));
}

TEST(SavedState, OneSlotKeepsOnlyTheLastSave) {
  Emulation emu;
  emu.Run("MoveTo 1 1\nSaveState\nMoveTo 2 2\nSaveState\nMoveTo 3 3\nRestoreState");
  EXPECT_EQ(emu.state().pen, (Point16{2, 2}));
  emu.Run("MoveTo 4 4\nRestoreState");
  EXPECT_EQ(emu.state().pen, (Point16{2, 2}));
}

TEST(SavedState, RestoreBeforeAnySaveGivesTheLoadValues) {
  Emulation emu;
  emu.Run(std::string(kOpenFullScreen) + "SetColour 2\nSetZoom 3\nSetClipWindow 1 2 3 4\nSetOrigin 5 6\nMoveTo 7 8\n");
  emu.Run("RestoreState");
  const DriverState s = emu.state();
  EXPECT_EQ(s.colourIndex, 15);
  EXPECT_EQ(s.colourValue, 15);
  EXPECT_EQ(s.zoom, 1);
  EXPECT_EQ(s.pen, (Point16{0, 0}));
  EXPECT_EQ(s.clipWindow, (ClipWindow{0, 0, 0, 0}));
  EXPECT_EQ(s.origin, (Point16{0, 0}));
}

}  // namespace
}  // namespace vidi
