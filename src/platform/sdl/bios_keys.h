// What the PC BIOS put into its keyboard buffer for a key press: a character,
// or 0 and the key's scan code for a key without one (arrows, function keys,
// Alt combinations). Letters follow the desktop's layout; the shifted
// punctuation follows the US keyboard the BIOS knew.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>

namespace dk {

struct BiosKey {
  std::uint8_t Ascii = 0;  // 0: no character, then Scan
  std::uint8_t Scan = 0;   // the PC scan code (set 1) the BIOS reported
  bool operator==(const BiosKey&) const = default;
};

// The BIOS word of a key press with the modifiers held (SDL_Keymod bits);
// nothing for a key the BIOS ignored (a modifier alone, a key it did not
// know, a key pad 5 without Num Lock).
std::optional<BiosKey> TranslateKey(SDL_Keycode sym, SDL_Scancode scancode, std::uint16_t mod);

}  // namespace dk
