#include "driver/image.h"

namespace vidi {

// The handshake. It touches no DriverState: the driver's variables keep the
// values they were loaded with until OpenDisplay.
uint16_t DriverEntry(Driver& d, FarPtr block) {
  HostMemory& m = d.platform.memory;
  const uint16_t magic = m.Read16(Advance(block, kHostBlockMagic));
  if (magic == kMagicQuiet || magic == kMagicColours) m.Write16(Advance(block, kHostBlockColourCount), kColourCount);

  const uint16_t size = DriverSizeParagraphs();
  if (magic != kMagicQuiet) {
    d.platform.dos.Resize(d.codeSegment, size);  // a failing resize goes unnoticed
    d.platform.dos.PrintString(FarPtr{d.codeSegment, kSignOnBannerOffset});
  }

  m.Write16(Advance(block, kHostBlockDriverCode), kDriverCode);
  m.WriteFar(Advance(block, kHostBlockOperations), FarPtr{d.codeSegment, OperationTableOffset()});
  return size;
}

}  // namespace vidi
