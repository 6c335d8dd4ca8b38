// Compiled with the driver's include root only: it must fail, because the
// driver cannot see the host's headers.
#include "host/machine.h"
