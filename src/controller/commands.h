// Controller command words, the attribute cache and the command emitters.
// Emitters take screen coordinates and neither clip nor check them; every screen
// y is turned into a controller row by ControllerRow.
#pragma once

#include <array>
#include <cstdint>

#include "driver/driver.h"

namespace vidi {

// Written to the control port: the controller's decoder back to idle.
constexpr uint8_t kControlReset = 1;

// Command words.
constexpr uint16_t kCommandInit = 0;           // after a reset
constexpr uint16_t kCommandPoint = 3;          // x, r
constexpr uint16_t kCommandLine = 4;           // x1, r1, x2, r2
constexpr uint16_t kCommandFilledRect = 7;     // x1, r1, x2, r2
constexpr uint16_t kCommandColour = 12;        // colour value, sign-extended
constexpr uint16_t kCommandWriteMode = 14;     // write mode
constexpr uint16_t kCommandReadBlock = 17;     // x1, r1, x2, r2; then one word per pixel back
constexpr uint16_t kCommandWriteBlock = 18;    // x1, r1, x2, r2; then one word per pixel
constexpr uint16_t kCommandSolidLines = 28;    // kSolidLinePattern
constexpr uint16_t kCommandLinePattern = 29;   // the 16 words of kLinePattern

// Write modes.
constexpr uint16_t kWriteModeErase = 0;
constexpr uint16_t kWriteModeNormal = 2;
constexpr uint16_t kWriteModeXor = 3;

// What the controller holds after its reset (byte 1, then command 0).
constexpr uint16_t kResetWriteMode = kWriteModeErase;
constexpr uint8_t kResetColourValue = 15;

constexpr uint16_t kSolidLinePattern = 0xFFFF;
constexpr std::array<uint16_t, 16> kLinePattern = {
    0xCCCC, 0xCCCC, 0x3333, 0x3333, 0xCCCC, 0xCCCC, 0x3333, 0x3333,
    0xCCCC, 0xCCCC, 0x3333, 0x3333, 0xCCCC, 0xCCCC, 0x3333, 0x3333};

// The controller counts rows from the bottom: r = 1023 - y, wrapping in 16 bits.
int16_t ControllerRow(int16_t y);

// Sends write mode (14) and then colour value (12) where they differ from what
// was last sent, and records them as sent.
void SyncAttributes(Driver& d);

// After the controller's reset: a mode or colour remembered as last sent that is
// not the one the reset left is forgotten, so that the next attribute check sends
// the wanted one, whatever it is. One the reset left as it was is kept.
void ForgetAttributesChangedByReset(Driver& d);

void EmitPoint(Driver& d, int16_t x, int16_t y);
void EmitPointUnsynced(Driver& d, int16_t x, int16_t y);  // no attribute check
void EmitLine(Driver& d, int16_t x1, int16_t y1, int16_t x2, int16_t y2);
// A line in kLinePattern; solid lines are selected again afterwards.
void EmitPatternedLine(Driver& d, int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void EmitRectCurrent(Driver& d, int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void EmitRectErase(Driver& d, int16_t x1, int16_t y1, int16_t x2, int16_t y2);   // mode 0, colour 0
void EmitRectInvert(Driver& d, int16_t x1, int16_t y1, int16_t x2, int16_t y2);  // mode 3, colour 15

// Sends a block command and its four operands exactly as given (r1, r2 are
// controller rows already). Command 17 wants no attribute check before it;
// command 18 does, which the caller runs.
void SendBlockHeader(Driver& d, uint16_t command, int16_t x1, int16_t r1, int16_t x2,
                     int16_t r2);

// Runs send() with the given write mode and colour value sent first, then puts
// the wanted pair back without sending it, so the next checked command resends it.
template <class Send>
void WithForcedAttributes(Driver& d, uint16_t mode, uint8_t colour, Send send) {
  const uint16_t keptMode = d.state.writeMode;
  const uint8_t keptColour = d.state.colourValue;
  d.state.writeMode = mode;
  d.state.colourValue = colour;
  SyncAttributes(d);
  send();
  d.state.writeMode = keptMode;
  d.state.colourValue = keptColour;
}

}  // namespace vidi
