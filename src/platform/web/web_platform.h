// The platform of the page: the browser's keyboard, mouse with pointer lock,
// focus and visibility through Emscripten's HTML5 API, the 320 x 200 picture
// in a canvas, the BIOS timer from the browser's monotonic clock. The game's waits
// (DelayMs, and the key polls of the title screen) yield to the browser
// through Asyncify, so the game's own loops stay as they are.
#pragma once

#include <memory>
#include <string>

#include "platform/pc/key_bindings.h"
#include "platform/pc/smooth_pictures.h"
#include "platform/platform.h"

namespace dk {

struct WebOptions {
  std::string Canvas = "#screen";  // CSS selector of the 320 x 200 canvas
  double MouseSensitivity = 1.0;   // mouse units per pixel of motion
  int PassesPerSecond = 0;         // the frame pace (platform/pace.h); 0: none
  bool KeysByLayout = false;       // keys act by the layout's characters, not by position
  bool PcRepeat = false;           // the PC keyboard's repeat, not the steady walking keys
  KeyBindings Bindings;
  bool Smooth = false;             // pictures between the passes, at the display's rate
  // With Smooth, what draws them (not owned; it outlives the platform).
  PicturesBetweenPasses* Pictures = nullptr;
};

// Sets one of the page's controls, given as the window's settings are
// ("keys" = "layout", "keyboard" = "pc", "forward" = "Up W", ...). Throws
// std::invalid_argument saying what is wrong.
void SetWebControl(WebOptions& options, const std::string& name, const std::string& value);

// Makes the platform; it listens to the page from now until it is destroyed.
std::unique_ptr<Platform> MakeWebPlatform(const WebOptions& options);

// Gives the browser `ms` milliseconds (its events, its painting) and comes
// back; throws PlatformQuit(0) when the page has asked the game to end.
void YieldToBrowser(std::int32_t ms);

// Asks the running game to end through its shut-down (the page loads other
// files or starts another run): the next wait or picture ends it.
void RequestWebStop();
// Clears that request before a run.
void ClearWebStop();

// The page's touch controls, told to the platform of the run going on (none:
// nothing happens). Touch control `control` (TouchControl, platform/web/
// dom_keys.h) went down or up: the US keyboard's key for it goes down or up
// on the emulated PC, as from the keyboard. A drag turned by `units` mouse
// units: the mouse moved, as a captured mouse does.
void WebTouchKey(int control, bool down);
void WebTouchTurn(std::int32_t units);

}  // namespace dk
