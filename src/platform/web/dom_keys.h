// The browser's key events as key presses of the PC keyboard
// (platform/bios_keys.h). Plain C++, so it is tested on the desktop too.
#pragma once

#include <optional>
#include <string_view>

#include "platform/pc/bios_keys.h"
#include "platform/pc/key_bindings.h"

namespace dk {

struct DomKeyEvent {
  std::string_view Code;  // KeyboardEvent.code: the key's position ("KeyW", "Numpad4", "ArrowUp")
  std::string_view Key;   // KeyboardEvent.key: what the layout gives ("w", "W", "End", "Escape")
  bool Shift = false, Ctrl = false, Alt = false;
};

// The PC key of a browser key event: letters follow the player's layout, the
// other typing keys their US position; Caps Lock and Num Lock are read off
// what the key gave. Nothing for a key the PC keyboard did not have.
std::optional<KeyPress> DomKeyPress(const DomKeyEvent& event);

// The key that the page keeps for its own controls or leaves to the browser
// (F5 reload, F9 screenshot, F11 fullscreen, F12 the browser's tools, and
// everything with Ctrl or Meta held): it never reaches the game.
bool KeptFromGame(std::string_view code, bool ctrl, bool meta);

// The page's screenshot key (F12 opens the browser's tools).
inline constexpr std::string_view kScreenshotCode = "F9";

// The page's touch controls (page.js numbers them the same way). Each is the
// key of the US keyboard that does the same, pressed and released as the
// finger goes down and up, so the game sees a keyboard: the stick's four
// directions, cast, the map, pause, Esc, and a tap that answers "press any
// key".
enum class TouchControl { Forward, Back, StrafeLeft, StrafeRight, Cast, Map, Pause, Escape, AnyKey };
inline constexpr int kTouchControls = 9;

// The US keyboard's key event for touch control number `control`; nothing
// for a number that names no control.
std::optional<DomKeyEvent> TouchKey(int control);

// The same where the player bound the actions to other keys: the US key
// event of a key bound to the control's action (a letter before any other
// key), so that the control does what its action does; the default key for
// a control with no action ("any key") or whose action has no key bound
// (only mouse buttons), and nothing for a number that names no control.
std::optional<DomKeyEvent> TouchKey(int control, const KeyBindings& bindings, bool by_layout);

}  // namespace dk
