// One loaded driver: its state record and the platform services it reaches the
// world through. Every operation takes the Driver explicitly. The native build
// makes one Driver per emulated machine; the DOS image holds exactly one, built
// at compile time, so the image needs no start-up code.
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
  constexpr explicit Driver(Platform services) : platform(services) {}

  DriverState state;  // holds the load values from construction on; first, so a
                      // debugger finds it at the record's own address
  Platform platform;  // the memory, DOS and ports it reaches the world through

  // The code segment of the call being run (CS): the image's first paragraph.
  uint16_t codeSegment = 0;
};

}  // namespace vidi
