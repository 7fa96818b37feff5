#include "platform/sdl/bios_keys.h"

#include <array>
#include <cstring>

namespace dk {

namespace {

std::optional<BiosKey> Character(std::uint8_t c) { return BiosKey{c, 0}; }
std::optional<BiosKey> Extended(std::uint8_t scan) { return BiosKey{0, scan}; }

// The PC's scan code of a physical key position, for the keys that give one
// (Alt combinations need it); 0 where there is none.
std::uint8_t PcScanCode(SDL_Scancode s) {
  // Letters A..Z in SDL's (USB) order.
  static constexpr std::array<std::uint8_t, 26> kLetters = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                                            49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
  if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z) return kLetters[s - SDL_SCANCODE_A];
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
    default: return 0;
  }
}

// The US keyboard's shifted characters.
std::uint8_t Shifted(std::uint8_t c) {
  static constexpr char kPlain[] = "1234567890-=[]\\;',./`";
  static constexpr char kShift[] = "!@#$%^&*()_+{}|:\"<>?~";
  if (c >= 'a' && c <= 'z') return static_cast<std::uint8_t>(c - 'a' + 'A');
  if (const char* p = std::strchr(kPlain, c); p != nullptr && c != 0) return static_cast<std::uint8_t>(kShift[p - kPlain]);
  return c;
}

// Function keys F1..F12 (index 0..11) with the BIOS's four planes.
std::uint8_t FunctionScan(int index, bool shift, bool ctrl, bool alt) {
  if (index < 10) {
    const int base = alt ? 104 : ctrl ? 94 : shift ? 84 : 59;
    return static_cast<std::uint8_t>(base + index);
  }
  const int base = alt ? 139 : ctrl ? 137 : shift ? 135 : 133;  // F11; F12 is one more
  return static_cast<std::uint8_t>(base + (index - 10));
}

// The cursor block, on its own or on the key pad without Num Lock.
enum class Nav { None, Home, Up, PageUp, Left, Right, End, Down, PageDown, Insert, Delete };

std::uint8_t NavScan(Nav n, bool ctrl) {
  switch (n) {
    case Nav::Home: return ctrl ? 119 : 71;
    case Nav::Up: return 72;
    case Nav::PageUp: return ctrl ? 132 : 73;
    case Nav::Left: return ctrl ? 115 : 75;
    case Nav::Right: return ctrl ? 116 : 77;
    case Nav::End: return ctrl ? 117 : 79;
    case Nav::Down: return 80;
    case Nav::PageDown: return ctrl ? 118 : 81;
    case Nav::Insert: return 82;
    case Nav::Delete: return 83;
    case Nav::None: return 0;
  }
  return 0;
}

Nav NavOf(SDL_Keycode sym) {
  switch (sym) {
    case SDLK_HOME: return Nav::Home;
    case SDLK_UP: return Nav::Up;
    case SDLK_PAGEUP: return Nav::PageUp;
    case SDLK_LEFT: return Nav::Left;
    case SDLK_RIGHT: return Nav::Right;
    case SDLK_END: return Nav::End;
    case SDLK_DOWN: return Nav::Down;
    case SDLK_PAGEDOWN: return Nav::PageDown;
    case SDLK_INSERT: return Nav::Insert;
    case SDLK_DELETE: return Nav::Delete;
    default: return Nav::None;
  }
}

// Key pad 0..9 and '.': the digit with Num Lock, the cursor key without.
struct PadKey {
  std::uint8_t Digit;
  Nav Without;
};
std::optional<PadKey> PadOf(SDL_Keycode sym) {
  switch (sym) {
    case SDLK_KP_0: return PadKey{'0', Nav::Insert};
    case SDLK_KP_1: return PadKey{'1', Nav::End};
    case SDLK_KP_2: return PadKey{'2', Nav::Down};
    case SDLK_KP_3: return PadKey{'3', Nav::PageDown};
    case SDLK_KP_4: return PadKey{'4', Nav::Left};
    case SDLK_KP_5: return PadKey{'5', Nav::None};
    case SDLK_KP_6: return PadKey{'6', Nav::Right};
    case SDLK_KP_7: return PadKey{'7', Nav::Home};
    case SDLK_KP_8: return PadKey{'8', Nav::Up};
    case SDLK_KP_9: return PadKey{'9', Nav::PageUp};
    case SDLK_KP_PERIOD: return PadKey{'.', Nav::Delete};
    default: return std::nullopt;
  }
}

}  // namespace

std::optional<BiosKey> TranslateKey(SDL_Keycode sym, SDL_Scancode scancode, std::uint16_t mod) {
  const bool shift = (mod & KMOD_SHIFT) != 0;
  const bool ctrl = (mod & KMOD_CTRL) != 0;
  const bool alt = (mod & KMOD_ALT) != 0;
  const bool caps = (mod & KMOD_CAPS) != 0;
  const bool num = (mod & KMOD_NUM) != 0;

  if (sym >= SDLK_F1 && sym <= SDLK_F10) return Extended(FunctionScan(sym - SDLK_F1, shift, ctrl, alt));
  if (sym == SDLK_F11 || sym == SDLK_F12) return Extended(FunctionScan(sym == SDLK_F11 ? 10 : 11, shift, ctrl, alt));

  if (const Nav n = NavOf(sym); n != Nav::None) {
    if (alt) return std::nullopt;
    return Extended(NavScan(n, ctrl));
  }
  if (const auto pad = PadOf(sym)) {
    if (alt) return std::nullopt;
    if (num != shift && !ctrl) return Character(pad->Digit);  // Shift flips Num Lock, as on the PC
    if (pad->Without == Nav::None) return std::nullopt;
    return Extended(NavScan(pad->Without, ctrl));
  }

  switch (sym) {
    case SDLK_ESCAPE: return Character(27);
    case SDLK_TAB:
      if (alt || ctrl) return std::nullopt;
      return shift ? Extended(15) : Character(9);
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return Character(ctrl ? 10 : 13);
    case SDLK_BACKSPACE: return Character(ctrl ? 127 : 8);
    case SDLK_SPACE: return Character(32);
    case SDLK_KP_DIVIDE: return Character('/');
    case SDLK_KP_MULTIPLY: return Character('*');
    case SDLK_KP_MINUS: return Character('-');
    case SDLK_KP_PLUS: return Character('+');
    default: break;
  }

  // The typing keys: SDL names them by the unshifted character of the
  // desktop's layout.
  if (sym < 33 || sym > 126) return std::nullopt;
  const auto c = static_cast<std::uint8_t>(sym);
  const bool letter = c >= 'a' && c <= 'z';

  if (alt) {
    if (letter) {
      const std::uint8_t scan = PcScanCode(scancode);
      if (scan == 0) return std::nullopt;
      return Extended(scan);
    }
    if (c >= '1' && c <= '9') return Extended(static_cast<std::uint8_t>(120 + (c - '1')));
    if (c == '0') return Extended(129);
    if (c == '-') return Extended(130);
    if (c == '=') return Extended(131);
    return std::nullopt;
  }
  if (ctrl) {
    if (letter) return Character(static_cast<std::uint8_t>(c - 'a' + 1));
    switch (c) {
      case '[': return Character(27);
      case '\\': return Character(28);
      case ']': return Character(29);
      case '6': return Character(30);
      case '-': return Character(31);
      case '2': return Extended(3);
      default: return std::nullopt;
    }
  }
  if (letter) return Character(shift != caps ? Shifted(c) : c);
  return Character(shift ? Shifted(c) : c);
}

}  // namespace dk
