// One loaded driver: its state record and the platform services it reaches the
// world through. Every operation takes the Driver explicitly; there are no globals.
#pragma once

#include "driver/state.h"
#include "platform/dos.h"
#include "platform/host_memory.h"
#include "platform/ports.h"

namespace vidi {

struct Platform {
  HostMemory& memory;
  DosServices& dos;
  PortIo& ports;
};

struct Driver {
  explicit Driver(Platform platform) : io(platform) {}

  Platform io;
  DriverState state;  // holds the load values from construction on

  // The code segment of the call being run (CS): the image's first paragraph.
  uint16_t codeSegment = 0;
};

}  // namespace vidi
