// SDL's key events as the BIOS's keyboard words (platform/bios_keys.h).
// Letters follow the desktop's layout; the shifted punctuation follows the US
// keyboard the BIOS knew.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>

#include "platform/pc/bios_keys.h"

namespace dk {

// The PC key press of an SDL key event with the modifiers held (SDL_Keymod
// bits).
KeyPress SdlKeyPress(SDL_Keycode sym, SDL_Scancode scancode, std::uint16_t mod);

// The BIOS word of a key press with the modifiers held (SDL_Keymod bits);
// nothing for a key the BIOS ignored (a modifier alone, a key it did not
// know, a key pad 5 without Num Lock).
std::optional<BiosKey> TranslateKey(SDL_Keycode sym, SDL_Scancode scancode, std::uint16_t mod);

}  // namespace dk
