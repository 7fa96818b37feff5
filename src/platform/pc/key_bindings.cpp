/*
 * Turns key and button names, and key presses, into one shared number space of key ids, and keeps
 * the list of ids that sets off each action. One name table, built at first use, serves both
 * directions: settings text goes through it to ids when keys are bound, and ids go back to names
 * for error messages. A press is reduced to an id in the same space, so finding its action is a
 * plain search of the lists. Those lists are indexed by the action's enum value, and so is
 * kActions, so the two orders must agree.
 */
#include "platform/pc/key_bindings.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace dk {

namespace {

// Named keys count up from 0x100 and buttons from 0x200, clear of the one-byte scan codes that
// UsScanOfChar gives; the left button is 0x200, the middle one 0x202.
constexpr KeyId kNamedBase = 0x100;
constexpr KeyId kButtonBase = 0x200;

// Name is a view that owns nothing; it stays valid because the table is filled from string
// literals alone.
struct Named {
  std::string_view Name;
  KeyId Id;
};

std::vector<Named> MakeNames() {
  std::vector<Named> names;
  for (int i = 0; i < 26; ++i) {
    names.push_back({std::string_view("ABCDEFGHIJKLMNOPQRSTUVWXYZ").substr(static_cast<std::size_t>(i), 1),
                     PcLetterScan(i)});
  }
  for (int d = 0; d < 10; ++d) {
    names.push_back({std::string_view("0123456789").substr(static_cast<std::size_t>(d), 1),
                     PcDigitScan(static_cast<char>('0' + d))});
  }
  const std::pair<std::string_view, char> punctuation[] = {
      {"Minus", '-'}, {"Equals", '='},    {"LeftBracket", '['}, {"RightBracket", ']'}, {"Backslash", '\\'},
      {"Semicolon", ';'}, {"Apostrophe", '\''}, {"Grave", '`'}, {"Comma", ','}, {"Period", '.'}, {"Slash", '/'}};
  // The same function serves KeyIdOf for presses by layout, so a name and a typed character meet
  // in the same id.
  for (const auto& [name, c] : punctuation) names.push_back({name, UsScanOfChar(static_cast<std::uint8_t>(c))});
  const std::pair<std::string_view, PcKey> keys[] = {
      {"Escape", PcKey::Escape},   {"Tab", PcKey::Tab},         {"Enter", PcKey::Enter},
      {"Backspace", PcKey::Backspace}, {"Space", PcKey::Space}, {"Up", PcKey::Up},
      {"Down", PcKey::Down},       {"Left", PcKey::Left},       {"Right", PcKey::Right},
      {"Home", PcKey::Home},       {"End", PcKey::End},         {"PageUp", PcKey::PageUp},
      {"PageDown", PcKey::PageDown}, {"Insert", PcKey::Insert}, {"Delete", PcKey::Delete},
      {"Keypad0", PcKey::Pad0},    {"Keypad1", PcKey::Pad1},    {"Keypad2", PcKey::Pad2},
      {"Keypad3", PcKey::Pad3},    {"Keypad4", PcKey::Pad4},    {"Keypad5", PcKey::Pad5},
      {"Keypad6", PcKey::Pad6},    {"Keypad7", PcKey::Pad7},    {"Keypad8", PcKey::Pad8},
      {"Keypad9", PcKey::Pad9},    {"KeypadPeriod", PcKey::PadPeriod}, {"KeypadDivide", PcKey::PadDivide},
      {"KeypadMultiply", PcKey::PadMultiply}, {"KeypadMinus", PcKey::PadMinus}, {"KeypadPlus", PcKey::PadPlus},
      {"KeypadEnter", PcKey::PadEnter}, {"Pause", PcKey::Pause},
      {"F1", PcKey::F1}, {"F2", PcKey::F2}, {"F3", PcKey::F3}, {"F4", PcKey::F4}, {"F5", PcKey::F5},
      {"F6", PcKey::F6}, {"F7", PcKey::F7}, {"F8", PcKey::F8}, {"F9", PcKey::F9}, {"F10", PcKey::F10},
      {"F11", PcKey::F11}};
  for (const auto& [name, key] : keys) names.push_back({name, KeyIdOfNamed(key)});
  names.push_back({"Mouse1", KeyIdOfButton(0)});
  names.push_back({"Mouse2", KeyIdOfButton(1)});
  names.push_back({"Mouse3", KeyIdOfButton(2)});
  return names;
}

const std::vector<Named>& Names() {
  static const std::vector<Named> names = MakeNames();
  return names;
}

// The casts matter: std::tolower is undefined for a negative char, which a non-ASCII byte in the
// settings text can be.
bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::string NameOf(KeyId id) {
  for (const Named& n : Names()) {
    if (n.Id == id) return std::string(n.Name);
  }
  return "?";
}

// Splits at runs of spaces and tabs. The words are views into `text`, so they must not outlive it;
// blank text gives an empty list.
std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    const std::size_t from = i;
    while (i < text.size() && text[i] != ' ' && text[i] != '\t') ++i;
    // After trailing blanks nothing is left, and this test keeps an empty word out.
    if (i > from) words.push_back(text.substr(from, i - from));
  }
  return words;
}

}  // namespace

KeyId KeyIdOfNamed(PcKey key) { return kNamedBase + static_cast<int>(key); }
KeyId KeyIdOfButton(int button) { return kButtonBase + button; }

// Named keys go by their name under either setting. By layout, a typing key that gives 'a' gets
// the id of the US A key wherever it sits; a character no US key types yields 0 there and falls
// back to the position.
KeyId KeyIdOf(const KeyPress& press, bool by_layout) {
  if (press.Key != PcKey::Typing && press.Key != PcKey::None) return KeyIdOfNamed(press.Key);
  if (by_layout && press.Key == PcKey::Typing) {
    if (const std::uint8_t scan = UsScanOfChar(press.Char)) return scan;
  }
  // A scan code of 0 means no position is known, so it must not pass for an id.
  return press.Scan != 0 ? press.Scan : kNoKey;
}

KeyId KeyIdOfName(std::string_view name) {
  for (const Named& n : Names()) {
    if (SameName(n.Name, name)) return n.Id;
  }
  return kNoKey;
}

std::string KeyNames() {
  std::string list;
  for (const Named& n : Names()) {
    if (!list.empty()) list += ' ';
    list += n.Name;
  }
  return list;
}

KeyBindings::KeyBindings() {
  for (const ActionInfo& a : kActions) Bind(a.Which, a.Defaults);
}

// Collects the ids in a local list and stores it only at the end, so a throw leaves the action's
// earlier keys as they were.
void KeyBindings::Bind(Action action, std::string_view keys) {
  std::vector<KeyId> ids;
  for (const std::string_view word : Words(keys)) {
    const KeyId id = KeyIdOfName(word);
    if (id == kNoKey) {
      std::string problem = "\"";
      problem.append(word).append("\" is not the name of a key or mouse button");
      throw std::invalid_argument(problem);
    }
    // Compares ids, not spelling, so "w W" is refused as well.
    if (std::find(ids.begin(), ids.end(), id) != ids.end()) {
      throw std::invalid_argument(NameOf(id) + " is named twice");
    }
    ids.push_back(id);
  }
  if (ids.empty()) throw std::invalid_argument("no key is named");
  keys_[static_cast<std::size_t>(action)] = std::move(ids);
}

// Compares each pair of actions once and reports the first shared key in the order of kActions.
// Repeats within one action need no check, since Bind refuses them.
std::optional<KeyBindings::Clash> KeyBindings::FindClash() const {
  for (std::size_t a = 0; a < keys_.size(); ++a) {
    for (std::size_t b = a + 1; b < keys_.size(); ++b) {
      for (const KeyId id : keys_[a]) {
        if (std::find(keys_[b].begin(), keys_[b].end(), id) != keys_[b].end()) {
          return Clash{kActions[a].Which, kActions[b].Which,
                       NameOf(id) + " is bound to both " + std::string(kActions[a].Setting) + " and " +
                           std::string(kActions[b].Setting)};
        }
      }
    }
  }
  return std::nullopt;
}

// If two actions share a key, the earlier one in kActions gets it.
std::optional<Action> KeyBindings::ActionOf(KeyId key) const {
  if (key == kNoKey) return std::nullopt;
  for (std::size_t a = 0; a < keys_.size(); ++a) {
    if (std::find(keys_[a].begin(), keys_[a].end(), key) != keys_[a].end()) return kActions[a].Which;
  }
  return std::nullopt;
}

// Looks at the actions' characters, not at the keys bound now: 'W' is lowered to 'w' and matches
// Forward even when Forward has been moved to another key. Ascii 0 is no character and would
// otherwise stand for Pause's empty word.
bool KeyBindings::GivenByAnAction(BiosKey word) const {
  if (word.Ascii == 0) return false;
  const auto lower = static_cast<std::uint8_t>(std::tolower(word.Ascii));
  return std::any_of(kActions.begin(), kActions.end(),
                     [&](const ActionInfo& a) { return a.Word.Ascii != 0 && a.Word.Ascii == lower; });
}

}  // namespace dk
