/*
 * Checks the translation of one SDL key press, given as key symbol, scancode and modifier state,
 * into the character or scan code that a BIOS read would deliver. TranslateKey is called directly
 * with plain values, so no window or event queue is needed. A table covers the special cases, and
 * loops then run through the letters and digits.
 */
#include "platform/sdl/bios_keys.h"

#include <gtest/gtest.h>

#include <optional>

namespace dk {
namespace {

// Sym is the key's meaning in the current layout and Scan its physical place; the two are separate
// so that a case can make them disagree. An empty Want means the press puts nothing in the buffer.
struct KeyCase {
  const char* What;
  SDL_Keycode Sym;
  SDL_Scancode Scan;
  std::uint16_t Mod;
  std::optional<BiosKey> Want;
};

constexpr std::uint16_t kNone = KMOD_NONE;
constexpr std::uint16_t kShift = KMOD_LSHIFT;
constexpr std::uint16_t kCaps = KMOD_CAPS;
constexpr std::uint16_t kCtrl = KMOD_LCTRL;
constexpr std::uint16_t kAlt = KMOD_LALT;
constexpr std::uint16_t kNum = KMOD_NUM;

// A key with a character is expected with Scan 0, not with its real scan code, so comparing whole
// BiosKey values checks that too.
BiosKey C(int c) { return BiosKey{static_cast<std::uint8_t>(c), 0}; }
// The reverse form: character 0 marks a key that is known only by its scan code.
BiosKey X(int scan) { return BiosKey{0, static_cast<std::uint8_t>(scan)}; }

// The cases pin how modifiers combine. Caps Lock and Shift cancel each other on letters, and Caps
// Lock leaves digits alone. Shift reverses Num Lock on the pad, so pad 8 with both gives 72, the
// same as Up. Function keys change code with the modifier: F1 is 59 plain, 84 with Shift and 94
// with Ctrl. Ctrl+z is tried with Shift held as well and still gives 26.
TEST(TranslateKey, GivesWhatTheBiosBufferHeld) {
  const KeyCase cases[] = {
      {"w", SDLK_w, SDL_SCANCODE_W, kNone, C('w')},
      {"Shift+w", SDLK_w, SDL_SCANCODE_W, kShift, C('W')},
      {"Caps w", SDLK_w, SDL_SCANCODE_W, kCaps, C('W')},
      {"Caps+Shift w", SDLK_w, SDL_SCANCODE_W, kCaps | kShift, C('w')},
      {"digit", SDLK_7, SDL_SCANCODE_7, kNone, C('7')},
      {"Caps does not shift digits", SDLK_7, SDL_SCANCODE_7, kCaps, C('7')},
      {"Shift+1", SDLK_1, SDL_SCANCODE_1, kShift, C('!')},
      {"Shift+slash", SDLK_SLASH, SDL_SCANCODE_SLASH, kShift, C('?')},
      {"Shift+quote", SDLK_QUOTE, SDL_SCANCODE_APOSTROPHE, kShift, C('"')},
      {"Shift+backslash", SDLK_BACKSLASH, SDL_SCANCODE_BACKSLASH, kShift, C('|')},
      {"comma", SDLK_COMMA, SDL_SCANCODE_COMMA, kNone, C(',')},
      {"Esc", SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, kNone, C(27)},
      {"Shift+Esc", SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, kShift, C(27)},
      {"Tab", SDLK_TAB, SDL_SCANCODE_TAB, kNone, C(9)},
      {"Shift+Tab", SDLK_TAB, SDL_SCANCODE_TAB, kShift, X(15)},
      {"Space", SDLK_SPACE, SDL_SCANCODE_SPACE, kNone, C(32)},
      {"Enter", SDLK_RETURN, SDL_SCANCODE_RETURN, kNone, C(13)},
      {"pad Enter", SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, kNone, C(13)},
      {"Ctrl+Enter", SDLK_RETURN, SDL_SCANCODE_RETURN, kCtrl, C(10)},
      {"Backspace", SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, kNone, C(8)},
      {"Up", SDLK_UP, SDL_SCANCODE_UP, kNone, X(72)},
      {"Down", SDLK_DOWN, SDL_SCANCODE_DOWN, kNone, X(80)},
      {"Left", SDLK_LEFT, SDL_SCANCODE_LEFT, kNone, X(75)},
      {"Right", SDLK_RIGHT, SDL_SCANCODE_RIGHT, kNone, X(77)},
      {"Home", SDLK_HOME, SDL_SCANCODE_HOME, kNone, X(71)},
      {"Page Down", SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, kNone, X(81)},
      {"Delete", SDLK_DELETE, SDL_SCANCODE_DELETE, kNone, X(83)},
      {"Ctrl+Left", SDLK_LEFT, SDL_SCANCODE_LEFT, kCtrl, X(115)},
      {"F1", SDLK_F1, SDL_SCANCODE_F1, kNone, X(59)},
      {"F10", SDLK_F10, SDL_SCANCODE_F10, kNone, X(68)},
      {"Shift+F1", SDLK_F1, SDL_SCANCODE_F1, kShift, X(84)},
      {"Ctrl+F1", SDLK_F1, SDL_SCANCODE_F1, kCtrl, X(94)},
      {"Alt+F10", SDLK_F10, SDL_SCANCODE_F10, kAlt, X(113)},
      {"F11", SDLK_F11, SDL_SCANCODE_F11, kNone, X(133)},
      {"F12", SDLK_F12, SDL_SCANCODE_F12, kNone, X(134)},
      {"Ctrl+a", SDLK_a, SDL_SCANCODE_A, kCtrl, C(1)},
      {"Ctrl+z", SDLK_z, SDL_SCANCODE_Z, kCtrl | kShift, C(26)},
      {"Alt+q by the key's place", SDLK_q, SDL_SCANCODE_Q, kAlt, X(16)},
      {"Alt+w", SDLK_w, SDL_SCANCODE_W, kAlt, X(17)},
      {"Alt+1", SDLK_1, SDL_SCANCODE_1, kAlt, X(120)},
      {"Alt+0", SDLK_0, SDL_SCANCODE_0, kAlt, X(129)},
      {"pad 8 with Num Lock", SDLK_KP_8, SDL_SCANCODE_KP_8, kNum, C('8')},
      {"pad 8 without Num Lock", SDLK_KP_8, SDL_SCANCODE_KP_8, kNone, X(72)},
      {"Shift flips Num Lock", SDLK_KP_8, SDL_SCANCODE_KP_8, kNum | kShift, X(72)},
      {"pad 5 without Num Lock", SDLK_KP_5, SDL_SCANCODE_KP_5, kNone, std::nullopt},
      {"pad period without Num Lock", SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, kNone, X(83)},
      {"pad plus", SDLK_KP_PLUS, SDL_SCANCODE_KP_PLUS, kNone, C('+')},
      {"Shift alone", SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, kShift, std::nullopt},
      {"Ctrl alone", SDLK_LCTRL, SDL_SCANCODE_LCTRL, kCtrl, std::nullopt},
      {"Caps Lock", SDLK_CAPSLOCK, SDL_SCANCODE_CAPSLOCK, kNone, std::nullopt},
      {"a letter beyond ASCII", 0xE9, SDL_SCANCODE_2, kNone, std::nullopt},
      {"Alt+comma", SDLK_COMMA, SDL_SCANCODE_COMMA, kAlt, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TranslateKey(c.Sym, c.Scan, c.Mod), c.Want) << c.What;
  }
}

// Symbol and scancode disagree here, which shows that the plain character comes from the symbol.
TEST(TranslateKey, LettersFollowTheDesktopLayout) {
  // On a French layout the key in W's place is Z: the game sees 'z'.
  EXPECT_EQ(TranslateKey(SDLK_z, SDL_SCANCODE_W, kNone), C('z'));
}

TEST(TranslateKey, EveryLetterAndDigit) {
  for (int i = 0; i < 26; ++i) {
    const auto sym = static_cast<SDL_Keycode>('a' + i);
    // SDL numbers the letter scancodes from A to Z without gaps, so the same offset serves the
    // symbol and the scancode.
    const auto scan = static_cast<SDL_Scancode>(SDL_SCANCODE_A + i);
    EXPECT_EQ(TranslateKey(sym, scan, kNone), C('a' + i));
    EXPECT_EQ(TranslateKey(sym, scan, kShift), C('A' + i));
    // Ctrl turns a letter into its place in the alphabet, so Ctrl+c gives 3.
    EXPECT_EQ(TranslateKey(sym, scan, kCtrl), C(1 + i));
    const auto alt = TranslateKey(sym, scan, kAlt);
    // Must stop the test when there is no value, since the lines below dereference the optional.
    ASSERT_TRUE(alt.has_value());
    EXPECT_EQ(alt->Ascii, 0);
    // Only the range is checked, as Alt codes follow the keyboard rows and not the alphabet: Q is
    // 16 and M is 50.
    EXPECT_GE(alt->Scan, 16);
    EXPECT_LE(alt->Scan, 50);
  }
  // Indexed by the digit itself, so the shifted 0 comes first: shifted[0] is ')' and shifted[1] is
  // '!'.
  const char shifted[] = ")!@#$%^&*(";
  for (int d = 0; d <= 9; ++d) {
    const auto sym = static_cast<SDL_Keycode>('0' + d);
    // SDL places 0 after 9 in its scancodes, so 0 needs its own case; for 7 the sum is
    // SDL_SCANCODE_1 + 6.
    const auto scan = static_cast<SDL_Scancode>(d == 0 ? SDL_SCANCODE_0 : SDL_SCANCODE_1 + d - 1);
    EXPECT_EQ(TranslateKey(sym, scan, kNone), C('0' + d));
    EXPECT_EQ(TranslateKey(sym, scan, kShift), C(shifted[d]));
  }
}

}  // namespace
}  // namespace dk
