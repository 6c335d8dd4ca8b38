// Boxes: clipping to the window, mapping through origin and zoom, and the write
// mode and colour each of the three fillers sends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/e2e.h"

namespace vidi {
namespace {

using test::Emulation;
using test::kOpenFullScreen;
using Lines = std::vector<std::string>;

// Window (100, 200)-(300, 400) shown with its top-left corner at screen (10, 20).
constexpr const char* kOffsetWindow =
    "SetClipWindow 100 200 300 400\n"
    "SetOrigin 10 20\n";

TEST(Boxes, ClipsToTheWindowAndMapsTheCorners) {
  struct Case {
    const char* name;
    const char* box;
    const char* rect;  // expected command 7, or nullptr for nothing sent
  };
  const Case cases[] = {
      {"single pixel", "FillBox 150 250 150 250", "7 60 953 60 953"},
      {"partly outside", "FillBox 250 350 500 500", "7 160 853 210 803"},
      {"larger than the window", "FillBox -1000 -1000 1000 1000", "7 10 1003 210 803"},
      {"exactly the window", "FillBox 100 200 300 400", "7 10 1003 210 803"},
      {"left strip, x1 left of xMin", "FillBox 50 250 100 260", "7 10 953 10 943"},
      {"left strip, x1 on xMin", "FillBox 100 250 100 260", "7 10 953 10 943"},
      {"left of the window by one", "FillBox 50 250 99 260", nullptr},
      {"top strip", "FillBox 150 0 160 200", "7 60 1003 70 1003"},
      {"above the window by one", "FillBox 150 0 160 199", nullptr},
      {"right strip, x1 on xMax", "FillBox 300 250 400 250", "7 210 953 210 953"},
      {"right of the window by one", "FillBox 301 250 400 250", nullptr},
      {"bottom strip, y1 on yMax", "FillBox 150 400 150 999", "7 60 803 60 803"},
      {"below the window by one", "FillBox 150 401 150 999", nullptr},
      {"x corners swapped", "FillBox 160 250 150 260", nullptr},
      {"y corners swapped", "FillBox 150 260 160 250", nullptr},
      {"both swapped, spanning the window", "FillBox 1000 1000 -1000 -1000", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Emulation emu;
    emu.Run(std::string(kOpenFullScreen) + kOffsetWindow);
    const Lines expected = c.rect ? Lines{"14 2", "12 15", c.rect} : Lines{};
    EXPECT_EQ(emu.Commands(c.box), expected);
  }
}

TEST(Boxes, ZoomedCornersGoThroughTheZoomTable) {
  struct Case {
    const char* name;
    const char* setup;
    const char* box;
    const char* rect;
  };
  const Case cases[] = {
      {"zoom 2 from the screen corner",
       "OpenDisplay 2\nSetClipWindow 0 0 1023 1023\nSetOrigin 0 0\nSetZoom 2\n",
       "FillBox 0 0 3 3", "7 0 1023 1 1022"},
      // Offsets 3, 10, 6, 11 from the window's corner become 1, 3, 2, 3.
      {"zoom 3, rebased on the window",
       "OpenDisplay 4\nSetClipWindow 100 200 1000 1000\nSetOrigin 10 20\nSetZoom 3\n",
       "FillBox 103 206 110 211", "7 11 1001 13 1000"},
      // Clamped far corner offsets 900 and 800 become 300 and 266.
      {"zoom 3, clamped first",
       "OpenDisplay 4\nSetClipWindow 100 200 1000 1000\nSetOrigin 10 20\nSetZoom 3\n",
       "FillBox 0 0 2000 2000", "7 10 1003 310 737"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Emulation emu;
    emu.Run(c.setup);
    EXPECT_EQ(emu.Commands(c.box), (Lines{"14 2", "12 15", c.rect}));
  }
}

// EraseBox and InvertBox force their mode and colour for one command; the next
// FillBox sends the host's again. Values already sent are not repeated.
TEST(Boxes, FillersSendTheirAttributesAndHandBackTheHostOnes) {
  Emulation emu;
  emu.Run(std::string(kOpenFullScreen) + "SetColour 3\n");
  emu.Run("MoveTo 7 9");
  struct Step {
    const char* call;
    Lines expected;
  };
  const Step steps[] = {
      {"FillBox 1 2 3 4", {"14 2", "12 6", "7 1 1021 3 1019"}},
      {"EraseBox 5 6 7 8", {"14 0", "12 0", "7 5 1017 7 1015"}},
      {"FillBox 1 2 3 4", {"14 2", "12 6", "7 1 1021 3 1019"}},
      {"InvertBox 5 6 7 8", {"14 3", "12 15", "7 5 1017 7 1015"}},
      {"InvertBox 0 0 0 0", {"7 0 1023 0 1023"}},
      {"EraseBox 5 6 7 8", {"14 0", "12 0", "7 5 1017 7 1015"}},
      {"InvertBox 5 6 7 8", {"14 3", "12 15", "7 5 1017 7 1015"}},
      {"FillBox 1 2 3 4", {"14 2", "12 6", "7 1 1021 3 1019"}},
      // Rejected boxes send nothing, not even their attributes.
      {"EraseBox 5 6 4 8", {}},
      {"InvertBox 5 6 7 5", {}},
      {"FillBox -5 0 -1 0", {}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.call);
    EXPECT_EQ(emu.Commands(s.call), s.expected);
    EXPECT_EQ(emu.state().writeMode, 2);
    EXPECT_EQ(emu.state().colourValue, 6);
    EXPECT_EQ(emu.state().colourIndex, 3);
    EXPECT_EQ(emu.state().pen, (Point16{7, 9}));
  }
}

}  // namespace
}  // namespace vidi
