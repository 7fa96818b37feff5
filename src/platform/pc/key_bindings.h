// The game's actions and the keys and mouse buttons bound to them. A key is
// named by its position on the keyboard ("W" is the key where the US
// keyboard has W, whatever the desktop's layout prints on it); a bound key
// gives its action's character to the emulated keyboard, a bound mouse
// button its action's buttons to the emulated mouse, so the game reads what
// it always read.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pc/bios_keys.h"

namespace dk {

enum class Action : std::uint8_t { Forward, Back, StrafeLeft, StrafeRight, Cast, Map, Quit, Pause };
inline constexpr int kActionCount = 8;

struct ActionInfo {
  Action Which;
  std::string_view Setting;   // its name in the settings file
  std::string_view Defaults;  // the keys bound to it when the file names none
  BiosKey Word;               // the character it gives the keyboard (none for Pause)
  std::int32_t Buttons;       // the mouse buttons it gives the game, when a mouse button is bound to it
  bool Steady;                // held, it gives its character every pass (keyboard = steady)
};

inline constexpr std::array<ActionInfo, kActionCount> kActions = {{
    {Action::Forward, "forward", "W Mouse1", {'w', 17}, 1, true},
    {Action::Back, "back", "S Mouse2", {'s', 31}, 2, true},
    {Action::StrafeLeft, "strafe-left", "A", {'a', 30}, 0, true},
    {Action::StrafeRight, "strafe-right", "D", {'d', 32}, 0, true},
    {Action::Cast, "cast", "Space", {' ', 57}, 3, true},
    {Action::Map, "map", "Tab", {9, 15}, 0, false},
    {Action::Quit, "quit", "Escape", {27, 1}, 0, false},
    {Action::Pause, "pause", "P Pause", {0, 0}, 0, false},
}};

inline const ActionInfo& InfoOf(Action a) { return kActions[static_cast<std::size_t>(a)]; }

// A key's or a mouse button's place: the PC scan code of a typing key, or a
// named key, or a button.
using KeyId = int;
inline constexpr KeyId kNoKey = -1;
KeyId KeyIdOfNamed(PcKey key);
KeyId KeyIdOfButton(int button);  // 0 left, 1 right, 2 middle
// The key of a press: by its position, or (`by_layout`) by the character
// the desktop's layout gives it, as the US key that types that character.
KeyId KeyIdOf(const KeyPress& press, bool by_layout);

// The key of a name a person reads ("W", "Up", "Keypad8", "Mouse1"; any
// case), or kNoKey; and every name, for help texts.
KeyId KeyIdOfName(std::string_view name);
std::string KeyNames();

// The actions' keys.
class KeyBindings {
 public:
  // Every action bound to its defaults.
  KeyBindings();

  // Binds `action` to the keys named in `keys`, separated by spaces, in
  // place of what it had. Throws std::invalid_argument saying what is wrong
  // (no key named, a name that is no key, a key named twice).
  void Bind(Action action, std::string_view keys);
  struct Clash {
    Action First, Second;
    std::string Message;  // the key and the two actions
  };
  // A key bound to two actions, if there is one.
  std::optional<Clash> FindClash() const;

  std::optional<Action> ActionOf(KeyId key) const;
  // True for a character that an action gives: a key bound to nothing does
  // not type it, so that a key moved to another action is gone from it.
  bool GivenByAnAction(BiosKey word) const;

 private:
  std::array<std::vector<KeyId>, kActionCount> keys_;
};

}  // namespace dk
