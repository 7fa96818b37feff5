/*
 * Turns a browser key event into a PC key press by the key's position code, trying function keys,
 * Space, the named keys, letters, digits and punctuation in turn. Touch controls go the other way:
 * a control number becomes a browser event, which the caller can feed back through DomKeyPress.
 * With bindings given, TouchKey searches the list of US keys by running each one through
 * DomKeyPress and asking which action the result has.
 */
#include "platform/web/dom_keys.h"

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace dk {

namespace {

constexpr bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// The typing keys other than letters and digits, by position, with their
// unshifted US character and scan code.
struct TypingKey {
  std::string_view Code;
  char Char;
  std::uint8_t Scan;
};
constexpr std::array<TypingKey, 11> kPunctuation = {{
    {"Minus", '-', 12},
    {"Equal", '=', 13},
    {"BracketLeft", '[', 26},
    {"BracketRight", ']', 27},
    {"Backslash", '\\', 43},
    {"Semicolon", ';', 39},
    {"Quote", '\'', 40},
    {"Backquote", '`', 41},
    {"Comma", ',', 51},
    {"Period", '.', 52},
    {"Slash", '/', 53},
}};

constexpr std::array<std::pair<std::string_view, PcKey>, 31> kNamed = {{
    {"Home", PcKey::Home},
    {"ArrowUp", PcKey::Up},
    {"PageUp", PcKey::PageUp},
    {"ArrowLeft", PcKey::Left},
    {"ArrowRight", PcKey::Right},
    {"End", PcKey::End},
    {"ArrowDown", PcKey::Down},
    {"PageDown", PcKey::PageDown},
    {"Insert", PcKey::Insert},
    {"Delete", PcKey::Delete},
    {"Numpad0", PcKey::Pad0},
    {"Numpad1", PcKey::Pad1},
    {"Numpad2", PcKey::Pad2},
    {"Numpad3", PcKey::Pad3},
    {"Numpad4", PcKey::Pad4},
    {"Numpad5", PcKey::Pad5},
    {"Numpad6", PcKey::Pad6},
    {"Numpad7", PcKey::Pad7},
    {"Numpad8", PcKey::Pad8},
    {"Numpad9", PcKey::Pad9},
    {"NumpadDecimal", PcKey::PadPeriod},
    {"NumpadDivide", PcKey::PadDivide},
    {"NumpadMultiply", PcKey::PadMultiply},
    {"NumpadSubtract", PcKey::PadMinus},
    {"NumpadAdd", PcKey::PadPlus},
    {"NumpadEnter", PcKey::PadEnter},
    {"Escape", PcKey::Escape},
    {"Tab", PcKey::Tab},
    {"Enter", PcKey::Enter},
    {"Backspace", PcKey::Backspace},
    {"Pause", PcKey::Pause},
}};

// Compares by order, so Pad0 to PadPeriod must stay one unbroken run in PcKey.
bool IsPad(PcKey k) { return k >= PcKey::Pad0 && k <= PcKey::PadPeriod; }

// Function keys "F1" .. "F12".
std::optional<PcKey> FunctionKey(std::string_view code) {
  // At most two digits follow the F, so n cannot exceed 99.
  if (code.size() < 2 || code.size() > 3 || code[0] != 'F') return std::nullopt;
  int n = 0;
  for (char c : code.substr(1)) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  if (n < 1 || n > 12) return std::nullopt;
  // F1 to F12 must be consecutive in PcKey: "F5" gives n = 5 and so F1 + 4.
  return static_cast<PcKey>(static_cast<int>(PcKey::F1) + n - 1);
}

}  // namespace

std::optional<KeyPress> DomKeyPress(const DomKeyEvent& e) {
  KeyPress p;
  p.Shift = e.Shift;
  p.Ctrl = e.Ctrl;
  p.Alt = e.Alt;
  if (const auto f = FunctionKey(e.Code)) {
    p.Key = *f;
    return p;
  }
  if (e.Code == "Space") {
    p.Key = PcKey::Space;
    return p;
  }
  for (const auto& [code, key] : kNamed) {
    if (e.Code != code) continue;
    p.Key = key;
    // With Num Lock on the pad gives its digit or point, with it off a
    // cursor key; the browser has already flipped that for Shift.
    if (IsPad(key)) {
      // A comma counts as the point, for layouts whose pad gives one.
      const bool digit = e.Key.size() == 1 && ((e.Key[0] >= '0' && e.Key[0] <= '9') || e.Key[0] == '.' || e.Key[0] == ',');
      // Numpad7 giving "7" without Shift means Num Lock is on, and so does "Home" with Shift held;
      // "7" with Shift means it is off.
      p.NumLock = digit != e.Shift;
    }
    return p;
  }
  p.Key = PcKey::Typing;
  if (StartsWith(e.Code, "Key") && e.Code.size() == 4 && e.Code[3] >= 'A' && e.Code[3] <= 'Z') {
    // The scan code stays with the position while the character follows the layout: KeyQ giving
    // "a" has Q's scan code and the character 'a'.
    p.Scan = PcLetterScan(e.Code[3] - 'A');
    // The letter the layout puts there; its case tells Caps Lock.
    char letter = static_cast<char>(e.Code[3] - 'A' + 'a');
    // Starting from Shift leaves CapsLock false when the key gave no plain Latin letter, and the
    // letter is then the US one.
    bool upper = e.Shift;
    if (e.Key.size() == 1) {
      const char k = e.Key[0];
      if (k >= 'a' && k <= 'z') {
        letter = k;
        upper = false;
      } else if (k >= 'A' && k <= 'Z') {
        letter = static_cast<char>(k - 'A' + 'a');
        upper = true;
      }
    }
    p.Char = static_cast<std::uint8_t>(letter);
    // "A" without Shift or "a" with Shift means Caps Lock is on; the character itself is lower
    // case either way.
    p.CapsLock = upper != e.Shift;
    return p;
  }
  if (StartsWith(e.Code, "Digit") && e.Code.size() == 6 && e.Code[5] >= '0' && e.Code[5] <= '9') {
    // Taken from the position, not from Key: Digit1 is '1' even where the layout gives "&".
    p.Char = static_cast<std::uint8_t>(e.Code[5]);
    p.Scan = PcDigitScan(e.Code[5]);
    return p;
  }
  for (const TypingKey& t : kPunctuation) {
    if (e.Code != t.Code) continue;
    p.Char = static_cast<std::uint8_t>(t.Char);
    p.Scan = t.Scan;
    return p;
  }
  return std::nullopt;
}

std::optional<DomKeyEvent> TouchKey(int control) {
  // KeyboardEvent's code and key of the US keyboard, in TouchControl's order.
  static constexpr std::array<DomKeyEvent, kTouchControls> kKeys = {{
      {"KeyW", "w"},
      {"KeyS", "s"},
      {"KeyA", "a"},
      {"KeyD", "d"},
      {"Space", " "},
      {"Tab", "Tab"},
      {"KeyP", "p"},
      {"Escape", "Escape"},
      {"Enter", "Enter"},
  }};
  // Must come before the cast, which would turn a negative number into a huge index.
  if (control < 0 || control >= kTouchControls) return std::nullopt;
  return kKeys[static_cast<std::size_t>(control)];
}

namespace {

// Every key DomKeyPress knows, as KeyboardEvent's code and the US keyboard's
// key: the letters first.
const std::vector<std::pair<std::string, std::string>>& UsKeys() {
  // Built once and never changed: the events TouchKey returns are views into these strings and are
  // kept by its callers, so the strings must stay in place.
  static const auto keys = [] {
    std::vector<std::pair<std::string, std::string>> k;
    for (char c = 'A'; c <= 'Z'; ++c) k.emplace_back(std::string("Key") + c, std::string(1, static_cast<char>(c - 'A' + 'a')));
    for (char c = '0'; c <= '9'; ++c) k.emplace_back(std::string("Digit") + c, std::string(1, c));
    for (const TypingKey& t : kPunctuation) k.emplace_back(std::string(t.Code), std::string(1, t.Char));
    k.emplace_back("Space", " ");
    // The code doubles as the key; being longer than one character, it makes DomKeyPress read the
    // pad keys as with Num Lock off.
    for (const auto& [code, key] : kNamed) k.emplace_back(std::string(code), std::string(code));
    for (int f = 1; f <= 12; ++f) k.emplace_back("F" + std::to_string(f), "F" + std::to_string(f));
    return k;
  }();
  return keys;
}

// The action each touch control stands for, in TouchControl's order; "any
// key" has none.
constexpr std::array<std::optional<Action>, kTouchControls> kTouchActions = {
    Action::Forward, Action::Back, Action::StrafeLeft, Action::StrafeRight, Action::Cast,
    Action::Map,     Action::Pause, Action::Quit,      std::nullopt,
};

}  // namespace

std::optional<DomKeyEvent> TouchKey(int control, const KeyBindings& bindings, bool by_layout) {
  const auto given = TouchKey(control);
  if (!given) return std::nullopt;
  const auto action = kTouchActions[static_cast<std::size_t>(control)];
  if (!action) return given;
  // The first match wins, so the order of UsKeys decides: with Cast on both E and Space, the E
  // event is returned.
  for (const auto& [code, key] : UsKeys()) {
    const DomKeyEvent event{code, key};
    const auto press = DomKeyPress(event);
    if (press && bindings.ActionOf(KeyIdOf(*press, by_layout)) == action) return event;
  }
  return given;
}

// Alt is not asked about, so Alt combinations still reach the game. On key up the answer only
// settles what the browser does; the release is passed on regardless.
bool KeptFromGame(std::string_view code, bool ctrl, bool meta) {
  if (ctrl || meta) return true;
  return code == "F5" || code == "F11" || code == "F12" || code == kScreenshotCode;
}

}  // namespace dk
