/*
 * Works out which word a key press leaves in the keyboard buffer: a character, or 0 and a scan
 * code. BiosWord sorts the press into function keys, cursor keys, key pad and the rest, and a
 * helper for each group applies the modifiers; an empty result means the press types nothing. A
 * second set of functions maps scan codes to unshifted US characters and back, which
 * EmulatedPc::KeyDown uses to fill in a press before it asks for the word. Nothing here keeps
 * state, so a result depends on the arguments alone.
 */
#include "platform/pc/bios_keys.h"

#include <array>
#include <cstring>
#include <utility>

namespace dk {

namespace {

std::optional<BiosKey> Character(std::uint8_t c) { return BiosKey{c, 0}; }
// With Ascii 0, KeyBuffer::PushKey queues two bytes: Up comes out as 0, then 72.
std::optional<BiosKey> Extended(std::uint8_t scan) { return BiosKey{0, scan}; }

// The US keyboard's shifted characters.
std::uint8_t Shifted(std::uint8_t c) {
  // The two strings run in parallel: '2' at index 1 gives '@' at index 1. A character added to one
  // needs its partner at the same place in the other.
  static constexpr char kPlain[] = "1234567890-=[]\\;',./`";
  static constexpr char kShift[] = "!@#$%^&*()_+{}|:\"<>?~";
  if (c >= 'a' && c <= 'z') return static_cast<std::uint8_t>(c - 'a' + 'A');
  // strchr also matches the string's closing zero, so c == 0 is ruled out.
  if (const char* p = std::strchr(kPlain, c); p != nullptr && c != 0) return static_cast<std::uint8_t>(kShift[p - kPlain]);
  return c;
}

// Function keys F1..F12 (index 0..11) with the BIOS's four planes.
std::uint8_t FunctionScan(int index, bool shift, bool ctrl, bool alt) {
  if (index < 10) {
    // Alt wins over Ctrl, and Ctrl over Shift: Ctrl+F3 is 94 + 2 = 96, Ctrl+Alt+F3 is 104 + 2 =
    // 106.
    const int base = alt ? 104 : ctrl ? 94 : shift ? 84 : 59;
    return static_cast<std::uint8_t>(base + index);
  }
  const int base = alt ? 139 : ctrl ? 137 : shift ? 135 : 133;  // F11; F12 is one more
  return static_cast<std::uint8_t>(base + (index - 10));
}

// Relies on Home to Delete standing together in PcKey; a key inserted between them would count as
// a cursor key.
bool IsNav(PcKey k) { return k >= PcKey::Home && k <= PcKey::Delete; }

// The cursor block, on its own or on the key pad without Num Lock.
std::uint8_t NavScan(PcKey n, bool ctrl) {
  // Up, Down, Insert and Delete keep their plain code with Ctrl.
  switch (n) {
    case PcKey::Home: return ctrl ? 119 : 71;
    case PcKey::Up: return 72;
    case PcKey::PageUp: return ctrl ? 132 : 73;
    case PcKey::Left: return ctrl ? 115 : 75;
    case PcKey::Right: return ctrl ? 116 : 77;
    case PcKey::End: return ctrl ? 117 : 79;
    case PcKey::Down: return 80;
    case PcKey::PageDown: return ctrl ? 118 : 81;
    case PcKey::Insert: return 82;
    case PcKey::Delete: return 83;
    default: return 0;
  }
}

// Key pad 0..9 and '.': the digit with Num Lock, the cursor key without.
struct PadKey {
  std::uint8_t Digit;
  PcKey Without;  // PcKey::None for key pad 5
};
std::optional<PadKey> PadOf(PcKey k) {
  switch (k) {
    case PcKey::Pad0: return PadKey{'0', PcKey::Insert};
    case PcKey::Pad1: return PadKey{'1', PcKey::End};
    case PcKey::Pad2: return PadKey{'2', PcKey::Down};
    case PcKey::Pad3: return PadKey{'3', PcKey::PageDown};
    case PcKey::Pad4: return PadKey{'4', PcKey::Left};
    case PcKey::Pad5: return PadKey{'5', PcKey::None};
    case PcKey::Pad6: return PadKey{'6', PcKey::Right};
    case PcKey::Pad7: return PadKey{'7', PcKey::Home};
    case PcKey::Pad8: return PadKey{'8', PcKey::Up};
    case PcKey::Pad9: return PadKey{'9', PcKey::PageUp};
    case PcKey::PadPeriod: return PadKey{'.', PcKey::Delete};
    default: return std::nullopt;
  }
}

std::optional<BiosKey> TypingWord(const KeyPress& p) {
  const std::uint8_t c = p.Char;
  // Expects the unshifted character. A capital 'A' would not count as a letter: Caps Lock would
  // not change it, and Ctrl with it would give nothing.
  if (c < 33 || c > 126) return std::nullopt;
  const bool letter = c >= 'a' && c <= 'z';
  // Tested before Ctrl, so Ctrl+Alt acts as Alt alone.
  if (p.Alt) {
    if (letter) {
      // The code is that of the key's position, not of its letter, so it follows the keyboard even
      // where the layout moves letters. Without it there is no word to give.
      if (p.Scan == 0) return std::nullopt;
      return Extended(p.Scan);
    }
    // Alt+1 to Alt+9 give 120 to 128, and Alt+0 follows at 129.
    if (c >= '1' && c <= '9') return Extended(static_cast<std::uint8_t>(120 + (c - '1')));
    if (c == '0') return Extended(129);
    if (c == '-') return Extended(130);
    if (c == '=') return Extended(131);
    return std::nullopt;
  }
  if (p.Ctrl) {
    // Ctrl+A is 1, Ctrl+C is 3 and Ctrl+Z is 26.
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
  // For letters Shift and Caps Lock cancel out: both together give lower case. Digits and
  // punctuation below ignore Caps Lock.
  if (letter) return Character(p.Shift != p.CapsLock ? Shifted(c) : c);
  return Character(p.Shift ? Shifted(c) : c);
}

}  // namespace

std::uint8_t PcLetterScan(int index) {
  static constexpr std::array<std::uint8_t, 26> kLetters = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                                            49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
  // An index outside 0..25 gives 0, which no letter has.
  return index >= 0 && index < 26 ? kLetters[static_cast<std::size_t>(index)] : 0;
}

std::uint8_t PcDigitScan(char digit) {
  // The 0 key follows 9 in the row: '9' is 2 + 8 = 10, '0' is 11.
  if (digit == '0') return 11;
  return digit >= '1' && digit <= '9' ? static_cast<std::uint8_t>(2 + (digit - '1')) : 0;
}

namespace {
// The typing block's other keys: scan code, unshifted US character.
constexpr std::array<std::pair<std::uint8_t, char>, 11> kPunctuation = {{
    {12, '-'}, {13, '='}, {26, '['}, {27, ']'}, {43, '\\'}, {39, ';'}, {40, '\''}, {41, '`'}, {51, ','}, {52, '.'}, {53, '/'},
}};
}  // namespace

std::uint8_t UsCharOfScan(std::uint8_t scan) {
  // Searches the same tables that UsScanOfChar reads, so the two directions agree. None of them
  // holds code 0, so an unknown scan of 0 gives 0, and KeyDown leaves the press as the host
  // described it.
  for (int i = 0; i < 26; ++i) {
    if (PcLetterScan(i) == scan) return static_cast<std::uint8_t>('a' + i);
  }
  for (char d = '0'; d <= '9'; ++d) {
    if (PcDigitScan(d) == scan) return static_cast<std::uint8_t>(d);
  }
  for (const auto& [s, c] : kPunctuation) {
    if (s == scan) return static_cast<std::uint8_t>(c);
  }
  return 0;
}

std::uint8_t UsScanOfChar(std::uint8_t c) {
  if (c >= 'a' && c <= 'z') return PcLetterScan(c - 'a');
  if (c >= '0' && c <= '9') return PcDigitScan(static_cast<char>(c));
  for (const auto& [s, ch] : kPunctuation) {
    if (static_cast<std::uint8_t>(ch) == c) return s;
  }
  // Shifted characters such as 'A' or '!' end here too, as the tables hold unshifted ones.
  return 0;
}

std::optional<BiosKey> BiosWord(const KeyPress& p) {
  const PcKey k = p.Key;
  if (k >= PcKey::F1 && k <= PcKey::F12) {
    // The index is the distance from F1, so F1 to F12 must stay in sequence in PcKey.
    return Extended(FunctionScan(static_cast<int>(k) - static_cast<int>(PcKey::F1), p.Shift, p.Ctrl, p.Alt));
  }
  if (IsNav(k)) {
    if (p.Alt) return std::nullopt;
    return Extended(NavScan(k, p.Ctrl));
  }
  if (const auto pad = PadOf(k)) {
    if (p.Alt) return std::nullopt;
    // Ctrl gives the cursor key even with Num Lock on: Ctrl with key pad 7 is Home's 119.
    if (p.NumLock != p.Shift && !p.Ctrl) return Character(pad->Digit);  // Shift flips Num Lock, as on the PC
    if (pad->Without == PcKey::None) return std::nullopt;
    return Extended(NavScan(pad->Without, p.Ctrl));
  }
  switch (k) {
    // Escape, Space and the key pad's operators give the same character whatever modifiers are
    // held.
    case PcKey::Escape: return Character(27);
    case PcKey::Tab:
      if (p.Alt || p.Ctrl) return std::nullopt;
      return p.Shift ? Extended(15) : Character(9);
    case PcKey::Enter:
    case PcKey::PadEnter: return Character(p.Ctrl ? 10 : 13);
    case PcKey::Backspace: return Character(p.Ctrl ? 127 : 8);
    case PcKey::Space: return Character(32);
    case PcKey::PadDivide: return Character('/');
    case PcKey::PadMultiply: return Character('*');
    case PcKey::PadMinus: return Character('-');
    case PcKey::PadPlus: return Character('+');
    case PcKey::Typing: return TypingWord(p);
    // None and Pause end here; on an empty result KeyDown returns early and leaves a repeating key
    // going.
    default: return std::nullopt;
  }
}

}  // namespace dk
