// DriverState: the driver's one global record. Every persistent field, with the
// value it holds right after loading, and the constant tables beside it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/far_ptr.h"

namespace vidi {

struct Point16 {
  int16_t x = 0;
  int16_t y = 0;

  friend bool operator==(const Point16&, const Point16&) = default;
};

struct ClipWindow {
  int16_t xMin = 0;
  int16_t yMin = 0;
  int16_t xMax = 0;
  int16_t yMax = 0;

  friend bool operator==(const ClipWindow&, const ClipWindow&) = default;
};

struct CursorState {
  int16_t x = 0;          // logical position of the cross-hair last drawn
  int16_t y = 0;
  uint8_t visible = 0;    // 1 while a cursor is on the screen
  uint8_t style = 0;      // 0 arrow, other values cross-hair
  int16_t size = 10;      // cross-hair arm length, logical units

  friend bool operator==(const CursorState&, const CursorState&) = default;
};

// The single save slot of SaveState / RestoreState.
struct SavedState {
  uint8_t colourIndex = 15;
  uint16_t zoom = 1;
  Point16 pen;
  ClipWindow clipWindow;
  Point16 origin;

  friend bool operator==(const SavedState&, const SavedState&) = default;
};

struct SavedBlock {
  int16_t x1 = 0;         // corner operands of the screen block last saved
  int16_t row1 = 0;
  int16_t x2 = 0;
  int16_t row2 = 0;
  uint16_t count = 0;     // pixels saved
  uint8_t pending = 0;    // 0xFF while a saved block awaits restoring

  friend bool operator==(const SavedBlock&, const SavedBlock&) = default;
};

struct ArrowSave {
  int16_t x = 0;          // screen x of the arrow block's left column
  int16_t row = 0;        // controller row of its first row
  std::array<uint8_t, 128> pixels{};

  friend bool operator==(const ArrowSave&, const ArrowSave&) = default;
};

constexpr std::array<uint8_t, 16> kDefaultColourMap = {0, 1, 2, 3, 4, 5, 6, 7,
                                                       8, 9, 10, 11, 12, 13, 14, 15};

constexpr uint16_t kNoZoomBuilt = 0xFFFF;
constexpr uint16_t kFlipAreaOffset = 8192;

struct DriverState {
  CursorState cursor;
  uint8_t colourIndex = 15;             // colour-table index last selected (after the map)
  uint16_t zoom = 1;                    // zoom divisor, 1 = no scaling
  uint16_t lastBuiltZoom = kNoZoomBuilt;
  Point16 pen;                          // current logical position
  ClipWindow clipWindow;                // inclusive logical clip rectangle
  Point16 origin;                       // screen position of (xMin, yMin)
  SavedState savedState;
  uint16_t zoomTable = 0;               // paragraph address of the table block, 0 none
  uint8_t displayOpen = 0;              // 0xFF after OpenDisplay reset the controller
  uint8_t altSetPending = 0;            // stroke font alternate-set escape pending
  SavedBlock savedBlock;
  ArrowSave arrowSave;
  uint8_t lastSentColour = 0;           // colour value last sent with command 12
  uint16_t writeMode = 0;               // write mode for the next commands: 0, 2 or 3
  uint16_t lastSentMode = 0;            // write mode last sent with command 14

  uint8_t colourValue = 0xFF;           // colour value the next attribute check sends
  std::array<uint8_t, 16> colourMap = kDefaultColourMap;
  FarPtr workBuffer{0, 0};              // the 32768-byte scratch block; segment 0 = none
  FarPtr flipArea{0, kFlipAreaOffset};  // the work buffer from byte 8192 on

  // Size of the reserved zoom table block in paragraphs (8 entries each), kept so
  // that lookups never leave the block.
  uint16_t zoomTableParagraphs = 0;

  // Working values of the span fill, valid from one table reset to the next.
  int16_t spanYMax = 0;
  int16_t spanRows = 0;  // rows the table holds: 0 when none can be recorded

  friend bool operator==(const DriverState&, const DriverState&) = default;
};

// Every field is a byte, a 16-bit word or an array of them, so the record has the
// same layout in the native build and in the DOS image: the emulated machine
// reads an x86 image's state straight from its memory.
static_assert(sizeof(DriverState) == 236 && offsetof(DriverState, arrowSave) == 66 &&
                  offsetof(DriverState, colourValue) == 204 && offsetof(DriverState, spanRows) == 234,
              "the state record's layout is shared with the DOS image");

// Constants of the screen and the image.
constexpr uint16_t kScreenMaxX = 1023;
constexpr uint16_t kScreenMaxY = 1023;
constexpr uint16_t kScreenSize = 1024;
constexpr uint16_t kColourCount = 16;

}  // namespace vidi
