/*
 * Puts a filter ahead of the X error handler already installed, keeping that one for the errors
 * passed on.
 */
#include "window_x11.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>

namespace vidi {
namespace {

XErrorHandler xlibHandler = nullptr;

int OnError(Display* display, XErrorEvent* e) {
  if (e->error_code == BadWindow && e->request_code == X_SendEvent) return 0;
  return xlibHandler(display, e);
}

}  // namespace

void IgnoreMessagesToGoneWindows() {
  // Installing twice would save OnError as its own fallback, and it would then call itself
  // endlessly.
  if (!xlibHandler) xlibHandler = XSetErrorHandler(OnError);
}

}  // namespace vidi
