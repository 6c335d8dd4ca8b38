// HostMemory: the real-mode address space the driver shares with its host, read
// and written through far pointers (Read8, Write8, Read16, Write16, ReadFar,
// WriteFar). Words are little-endian and their second byte lies at offset + 1
// in the same segment. The native build reaches the emulated machine's 1 MiB of
// memory; the DOS image reaches the real one through a segment register.
#pragma once

#if defined(VIDI_REAL_MODE)
#include "platform/realmode/host_memory.h"
#else
#include "platform/emulated/host_memory.h"
#endif
