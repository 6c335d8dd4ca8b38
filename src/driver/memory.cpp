#include "driver/memory.h"

#include "controller/colour.h"
#include "controller/commands.h"
#include "controller/link.h"

namespace vidi {
namespace {

constexpr uint16_t kProbeParagraphs = 0xFF00;  // more than real-mode memory can hold

// Reserves p paragraphs at the top of the largest free block: DOS gives the
// size of that block when a too-large request is refused, a spacer takes all of
// it but p + 2 paragraphs, and the block then comes from what is left above it.
DosResult ReserveAtTop(Driver& d, uint16_t p) {
  DosServices& dos = d.platform.dos;
  DosResult probe = dos.Allocate(kProbeParagraphs);
  if (probe.ok()) {  // cannot happen below 1 MiB; give it back rather than keep it
    dos.Free(probe.value);
    probe.value = kProbeParagraphs;
  }
  const uint16_t largest = probe.value;
  DosResult spacer = dos.Allocate(static_cast<uint16_t>(largest - (p + 2)));
  if (!spacer.ok()) return spacer;
  DosResult block = dos.Allocate(p);
  dos.Free(spacer.value);  // freed after a refusal too, so that no memory is lost
  return block;
}

void ReserveWorkBuffer(Driver& d, FarPtr bufferSegment, FarPtr status) {
  DriverState& s = d.state;
  if (s.workBuffer.segment == 0) {
    DosResult block = ReserveAtTop(d, kWorkBufferParagraphs);
    if (!block.ok()) {
      d.platform.memory.Write8(status, static_cast<uint8_t>(block.error));
      return;
    }
    s.workBuffer.segment = block.value;
    s.flipArea.segment = block.value;
  }
  d.platform.memory.Write16(bufferSegment, s.workBuffer.segment);
  d.platform.memory.Write8(status, kStatusOk);
}

void FreeWorkBuffer(Driver& d) {
  DriverState& s = d.state;
  if (s.workBuffer.segment == 0) return;
  d.platform.dos.Free(s.workBuffer.segment);  // outcome not examined
  s.workBuffer.segment = 0;
  s.flipArea.segment = 0;
}

void ResetController(Driver& d, FarPtr bufferSegment, FarPtr status) {
  ResetSequence(d);
  d.state.writeMode = kResetWriteMode;
  d.state.colourValue = kResetColourValue;  // nothing sent
  ReserveWorkBuffer(d, bufferSegment, status);
}

}  // namespace

uint16_t ZoomTableParagraphs(uint16_t maxZoom) {
  const uint32_t wanted = static_cast<uint32_t>(maxZoom) * 1024;
  const uint32_t entries = (wanted >= 1 && wanted <= 32768) ? wanted : 32768;
  return static_cast<uint16_t>(entries / 8 + 1);
}

uint16_t ReserveMemory(Driver& d, FarPtr bufferSegment, uint16_t maxZoom, FarPtr status) {
  DriverState& s = d.state;
  if (s.zoomTable == 0) {
    s.lastBuiltZoom = kNoZoomBuilt;
    s.zoomTableParagraphs = 0;
    if (maxZoom != 1) {
      const uint16_t n = ZoomTableParagraphs(maxZoom);
      DosResult block = ReserveAtTop(d, n);
      if (!block.ok()) {
        d.platform.memory.Write8(status, kStatusNoZoomTable);
        return 0;
      }
      s.zoomTable = block.value;
      s.zoomTableParagraphs = n;
      const uint32_t entries = 8u * n;
      for (uint32_t i = 0; i < entries; ++i)
        d.platform.memory.Write16(ZoomEntry(s.zoomTable, static_cast<uint16_t>(i)), static_cast<uint16_t>(i));
    }
  }
  ReserveWorkBuffer(d, bufferSegment, status);
  SetNormalMode(d);
  return 0;
}

uint16_t OpenDisplay(Driver& d, FarPtr bufferSegment, uint16_t maxZoom, FarPtr status) {
  DriverState& s = d.state;
  ReserveMemory(d, bufferSegment, maxZoom, status);
  if (s.displayOpen == 0xFF) {
    d.platform.memory.Write8(status, kStatusOk);
  } else {
    s.displayOpen = 0xFF;
    ResetController(d, bufferSegment, status);
  }
  s.zoom = 1;
  SetNormalMode(d);
  return 0;
}

void CloseDisplay(Driver& d) {
  if (d.state.displayOpen != 0) {
    d.state.displayOpen = 0;
    FreeWorkBuffer(d);
  }
  ReleaseMemory(d);
}

void ReleaseMemory(Driver& d) {
  DriverState& s = d.state;
  if (s.zoomTable != 0) {
    d.platform.dos.Free(s.zoomTable);  // outcome not examined
    s.zoomTable = 0;
    s.zoomTableParagraphs = 0;
  }
  s.lastBuiltZoom = kNoZoomBuilt;
  FreeWorkBuffer(d);
}

FarPtr GetWorkBuffer(Driver& d) { return d.state.workBuffer; }

}  // namespace vidi
