// The window's one piece of Xlib, kept apart: Xlib's macros would clash with
// the driver's names.
#pragma once

namespace vidi {

// SDL wakes its wait for events with a message to the window, sent on a second
// connection to the X server, which the server may take only after the window
// is gone when the view closes; the error that then comes back as SDL shuts
// down is harmless, and must not turn a view that closed well into exit status
// 1. This handler drops that error (a message sent to a window that is gone)
// and passes every other to Xlib's own, which prints it and exits. Called once,
// before SDL opens the display.
void IgnoreMessagesToGoneWindows();

}  // namespace vidi
