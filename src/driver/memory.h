// Opening and closing the display, and the driver's two memory blocks: the
// ZoomTable and the 32768-byte WorkBuffer, both placed at the top of free memory.
#pragma once

#include <cstdint>

#include "driver/driver.h"

namespace vidi {

constexpr uint16_t kWorkBufferParagraphs = 2048;  // 32768 bytes
constexpr uint16_t kWorkBufferBytes = 32768;
constexpr uint16_t kStatusOk = 0;
constexpr uint16_t kStatusNoZoomTable = 8;

uint16_t OpenDisplay(Driver& d, FarPtr bufferSegment, uint16_t maxZoom, FarPtr status);
void CloseDisplay(Driver& d);
uint16_t ReserveMemory(Driver& d, FarPtr bufferSegment, uint16_t maxZoom, FarPtr status);
void ReleaseMemory(Driver& d);
FarPtr GetWorkBuffer(Driver& d);

// Paragraphs of the zoom table block for the largest zoom announced: one
// paragraph per 8 entries wanted, plus one.
uint16_t ZoomTableParagraphs(uint16_t maxZoom);

// Entry i of the zoom table block at `segment`, addressed across 64 KiB.
constexpr FarPtr ZoomEntry(uint16_t segment, uint16_t i) {
  return FarPtr{static_cast<uint16_t>(segment + (i >> 3)), static_cast<uint16_t>((i & 7) * 2)};
}

}  // namespace vidi
