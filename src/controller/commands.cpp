/*
 * Turns drawing requests in screen coordinates into controller command words, sending the write
 * mode and colour ahead of them only where needed. The wanted pair is writeMode and colourValue,
 * the sent pair lastSentMode and lastSentColour, and SyncAttributes brings the second up to the
 * first. A forced pair goes through the same cache, so it needs no separate restore command.
 */
#include "controller/commands.h"

#include "controller/link.h"
#include "driver/arith.h"

namespace vidi {

namespace {

// Remembered values that no wanted one equals: the write mode is 0, 2 or 3, and
// the colour value is 0xFF only from loading until the first reset.
constexpr uint16_t kModeForgotten = 0xFFFF;
constexpr uint8_t kColourForgotten = 0xFF;

void SendSigned(Driver& d, int16_t v) { SendWord(d, static_cast<uint16_t>(v)); }

// A command with two corners: x1, r1, x2, r2.
void SendCorners(Driver& d, uint16_t command, int16_t x1, int16_t y1, int16_t x2,
                 int16_t y2) {
  SendBlockHeader(d, command, x1, ControllerRow(y1), x2, ControllerRow(y2));
}

}  // namespace

// Row 1023 is y = 0 and row 0 is y = 1023; y = -1 gives 1024, off the screen, since nothing is
// clipped.
int16_t ControllerRow(int16_t y) { return Sub16(static_cast<int16_t>(kScreenMaxY), y); }

void SyncAttributes(Driver& d) {
  DriverState& s = d.state;
  if (s.writeMode != s.lastSentMode) {
    SendWord(d, kCommandWriteMode);
    s.lastSentMode = s.writeMode;
    SendWord(d, s.writeMode);
  }
  if (s.colourValue != s.lastSentColour) {
    s.lastSentColour = s.colourValue;
    SendWord(d, kCommandColour);
    SendSigned(d, static_cast<int8_t>(s.colourValue));  // 0xFF goes out as 0xFFFF
  }
}

void ForgetAttributesChangedByReset(Driver& d) {
  DriverState& s = d.state;
  // A remembered 3 becomes 0xFFFF, so even a wanted 3 is sent again; a remembered 0 still matches
  // the controller and stays.
  if (s.lastSentMode != kResetWriteMode) s.lastSentMode = kModeForgotten;
  if (s.lastSentColour != kResetColourValue) s.lastSentColour = kColourForgotten;
}

void EmitPoint(Driver& d, int16_t x, int16_t y) {
  SyncAttributes(d);
  EmitPointUnsynced(d, x, y);
}

// The caller must have synced the attributes already, or the point is drawn with whatever pair was
// sent last.
void EmitPointUnsynced(Driver& d, int16_t x, int16_t y) {
  SendWords(d, kCommandPoint, x, ControllerRow(y));
}

void EmitLine(Driver& d, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  SyncAttributes(d);
  SendCorners(d, kCommandLine, x1, y1, x2, y2);
}

void EmitPatternedLine(Driver& d, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  SendWord(d, kCommandLinePattern);
  for (uint16_t w : kLinePattern) SendWord(d, w);
  SyncAttributes(d);
  SendCorners(d, kCommandLine, x1, y1, x2, y2);
  // The pattern stays selected in the controller, and EmitLine sends none of its own, so without
  // this later plain lines would come out patterned.
  SendWord(d, kCommandSolidLines);
  SendWord(d, kSolidLinePattern);
}

void EmitRectCurrent(Driver& d, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  SyncAttributes(d);
  SendCorners(d, kCommandFilledRect, x1, y1, x2, y2);
}

void EmitRectErase(Driver& d, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  WithForcedAttributes(d, kWriteModeErase, 0,
                       [&] { SendCorners(d, kCommandFilledRect, x1, y1, x2, y2); });
}

void EmitRectInvert(Driver& d, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  WithForcedAttributes(d, kWriteModeXor, 15,
                       [&] { SendCorners(d, kCommandFilledRect, x1, y1, x2, y2); });
}

void SendBlockHeader(Driver& d, uint16_t command, int16_t x1, int16_t r1, int16_t x2,
                     int16_t r2) {
  SendWords(d, command, x1, r1, x2, r2);
}

}  // namespace vidi
