// Compiled with the driver's include root only: it must fail, because the
// driver cannot see the board's headers.
#include "board/board.h"
