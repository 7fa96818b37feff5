/*
 * Turns an SDL key event into a PC key press and, from that, into a BIOS keyboard word.
 * SdlKeyPress takes two views of the same key: the keycode, which follows the desktop's layout,
 * gives the key and its character, while the physical scancode gives the PC scan code.
 * TranslateKey passes the result to BiosWord, which settles the word or gives none. Nothing is
 * kept between calls.
 */
#include "platform/sdl/bios_keys.h"

namespace dk {

namespace {

// The PC's scan code of a physical key position, for the keys that give one
// (Alt combinations need it); 0 where there is none.
std::uint8_t PcScanCode(SDL_Scancode s) {
  if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z) return PcLetterScan(s - SDL_SCANCODE_A);
  // SDL numbers the digit row 1 to 9 and then 0, as the PC does, so one offset serves all ten: 1
  // gives 2, 9 gives 10 and 0 gives 11.
  if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_0) return static_cast<std::uint8_t>(2 + (s - SDL_SCANCODE_1));
  switch (s) {
    case SDL_SCANCODE_RETURN: return 28;
    case SDL_SCANCODE_ESCAPE: return 1;
    case SDL_SCANCODE_BACKSPACE: return 14;
    case SDL_SCANCODE_TAB: return 15;
    case SDL_SCANCODE_SPACE: return 57;
    case SDL_SCANCODE_MINUS: return 12;
    case SDL_SCANCODE_EQUALS: return 13;
    case SDL_SCANCODE_LEFTBRACKET: return 26;
    case SDL_SCANCODE_RIGHTBRACKET: return 27;
    case SDL_SCANCODE_BACKSLASH: return 43;
    case SDL_SCANCODE_SEMICOLON: return 39;
    case SDL_SCANCODE_APOSTROPHE: return 40;
    case SDL_SCANCODE_GRAVE: return 41;
    case SDL_SCANCODE_COMMA: return 51;
    case SDL_SCANCODE_PERIOD: return 52;
    case SDL_SCANCODE_SLASH: return 53;
    case SDL_SCANCODE_NONUSBACKSLASH: return 86;
    default: return 0;
  }
}

PcKey KeyOf(SDL_Keycode sym) {
  // Needs PcKey to list F1 to F10 without a gap and in SDL's order: F3 is SDLK_F1 + 2, so it
  // becomes PcKey::F1 + 2.
  if (sym >= SDLK_F1 && sym <= SDLK_F10) return static_cast<PcKey>(static_cast<int>(PcKey::F1) + (sym - SDLK_F1));
  switch (sym) {
    case SDLK_F11: return PcKey::F11;
    case SDLK_F12: return PcKey::F12;
    case SDLK_HOME: return PcKey::Home;
    case SDLK_UP: return PcKey::Up;
    case SDLK_PAGEUP: return PcKey::PageUp;
    case SDLK_LEFT: return PcKey::Left;
    case SDLK_RIGHT: return PcKey::Right;
    case SDLK_END: return PcKey::End;
    case SDLK_DOWN: return PcKey::Down;
    case SDLK_PAGEDOWN: return PcKey::PageDown;
    case SDLK_INSERT: return PcKey::Insert;
    case SDLK_DELETE: return PcKey::Delete;
    case SDLK_KP_0: return PcKey::Pad0;
    case SDLK_KP_1: return PcKey::Pad1;
    case SDLK_KP_2: return PcKey::Pad2;
    case SDLK_KP_3: return PcKey::Pad3;
    case SDLK_KP_4: return PcKey::Pad4;
    case SDLK_KP_5: return PcKey::Pad5;
    case SDLK_KP_6: return PcKey::Pad6;
    case SDLK_KP_7: return PcKey::Pad7;
    case SDLK_KP_8: return PcKey::Pad8;
    case SDLK_KP_9: return PcKey::Pad9;
    case SDLK_KP_PERIOD: return PcKey::PadPeriod;
    case SDLK_KP_DIVIDE: return PcKey::PadDivide;
    case SDLK_KP_MULTIPLY: return PcKey::PadMultiply;
    case SDLK_KP_MINUS: return PcKey::PadMinus;
    case SDLK_KP_PLUS: return PcKey::PadPlus;
    case SDLK_KP_ENTER: return PcKey::PadEnter;
    case SDLK_ESCAPE: return PcKey::Escape;
    case SDLK_TAB: return PcKey::Tab;
    case SDLK_RETURN: return PcKey::Enter;
    case SDLK_BACKSPACE: return PcKey::Backspace;
    case SDLK_SPACE: return PcKey::Space;
    case SDLK_PAUSE: return PcKey::Pause;
    // Goes on to the range test below, where a layout's letter beyond ASCII, such as é (233),
    // becomes None.
    default: break;
  }
  // The typing keys: SDL names them by the unshifted character of the
  // desktop's layout.
  return sym >= 33 && sym <= 126 ? PcKey::Typing : PcKey::None;
}

}  // namespace

KeyPress SdlKeyPress(SDL_Keycode sym, SDL_Scancode scancode, std::uint16_t mod) {
  KeyPress press;
  press.Key = KeyOf(sym);
  // KeyOf gives Typing only for 33 to 126, so the narrowing loses nothing. Other keys leave Char
  // at its default.
  if (press.Key == PcKey::Typing) press.Char = static_cast<std::uint8_t>(sym);
  // Taken from the position, not the character: on a French layout the key at the US Q has the
  // character a but Q's scan code.
  press.Scan = PcScanCode(scancode);
  // The Shift, Ctrl and Alt masks each join a left and a right bit, so either side sets the flag.
  press.Shift = (mod & KMOD_SHIFT) != 0;
  press.Ctrl = (mod & KMOD_CTRL) != 0;
  press.Alt = (mod & KMOD_ALT) != 0;
  press.CapsLock = (mod & KMOD_CAPS) != 0;
  press.NumLock = (mod & KMOD_NUM) != 0;
  return press;
}

std::optional<BiosKey> TranslateKey(SDL_Keycode sym, SDL_Scancode scancode, std::uint16_t mod) {
  return BiosWord(SdlKeyPress(sym, scancode, mod));
}

}  // namespace dk
