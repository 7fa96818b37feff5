// What the PC BIOS put into its keyboard buffer for a key press: a character,
// or 0 and the key's scan code for a key without one (arrows, function keys,
// Alt combinations). The platforms describe a press as a KeyPress (which key,
// which character the player's layout gives it, which modifiers) and get the
// BIOS's word for it here, so the window and the page type alike.
#pragma once

#include <cstdint>
#include <optional>

namespace dk {

struct BiosKey {
  std::uint8_t Ascii = 0;  // 0: no character, then Scan
  std::uint8_t Scan = 0;   // the PC scan code (set 1) the BIOS reported
  bool operator==(const BiosKey&) const = default;
};

enum class PcKey : std::uint8_t {
  None,
  Typing,  // a key of the typing block that gives a character: see KeyPress::Char
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Home, Up, PageUp, Left, Right, End, Down, PageDown, Insert, Delete,
  Pad0, Pad1, Pad2, Pad3, Pad4, Pad5, Pad6, Pad7, Pad8, Pad9, PadPeriod,
  PadDivide, PadMultiply, PadMinus, PadPlus, PadEnter,
  Escape, Tab, Enter, Backspace, Space,
  Pause,  // gives the BIOS nothing: the host's pause key
};

struct KeyPress {
  PcKey Key = PcKey::None;
  // For PcKey::Typing: the unshifted character the player's layout gives the
  // key, '!' .. '~' (letters in lower case).
  std::uint8_t Char = 0;
  // The PC scan code of the key's position, 0 when unknown (Alt with a
  // letter gives it).
  std::uint8_t Scan = 0;
  bool Shift = false, Ctrl = false, Alt = false, CapsLock = false, NumLock = false;
};

// The BIOS word of a key press; nothing for a key the BIOS ignored (a key it
// did not know, key pad 5 without Num Lock, some Alt and Ctrl combinations).
std::optional<BiosKey> BiosWord(const KeyPress& press);

// The PC scan code of the letter key at position `index` of A..Z (0 is A)
// on the US keyboard, and of the digit key '0'..'9'.
std::uint8_t PcLetterScan(int index);
std::uint8_t PcDigitScan(char digit);

// The unshifted character of the US keyboard's typing key with PC scan code
// `scan` (letters in lower case), 0 for a key that types none; and the scan
// code of the US key that types `c` unshifted, 0 for none.
std::uint8_t UsCharOfScan(std::uint8_t scan);
std::uint8_t UsScanOfChar(std::uint8_t c);

}  // namespace dk
