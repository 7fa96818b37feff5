// When the connection to the X server breaks, Xlib's own handler prints its
// message and ends the process before anything can be finished. This one
// says the run's last words (base/end_signals.h: the demo cut short, the
// trace), then the game's own line, and ends with exit code 1.
#pragma once

namespace dk {

// Installs the handler, where SDL's video driver is X11 (it loads Xlib
// itself, so Xlib is looked up in the running process). Does nothing
// otherwise.
void WatchForLostDisplay();

}  // namespace dk
