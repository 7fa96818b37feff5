/*
 * Checks the way from a browser key event to the BIOS key word the game reads, and from a touch
 * control to the key event it stands for. DomKeyPress turns an event into a key press or nothing,
 * and BiosWord turns the press into a character and scan code. Touch controls go through the same
 * two steps, so the tests send the events made by TouchKey back through them. KeptFromGame says
 * which keys must not reach the game.
 */
#include "platform/web/dom_keys.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>

namespace dk {
namespace {

// One event with the word it must give; an empty Want means that the event gives the game no key.
// What is printed when the case fails.
struct DomCase {
  const char* What;
  DomKeyEvent Event;
  std::optional<BiosKey> Want;
};

// A word carries either a character or a scan code in these tests, with the other half 0: C makes
// the first kind and X the second.
BiosKey C(int c) { return BiosKey{static_cast<std::uint8_t>(c), 0}; }
BiosKey X(int scan) { return BiosKey{0, static_cast<std::uint8_t>(scan)}; }

// The action a touch control stands for.
Action ActionOfTouch(TouchControl c) {
  // The table is indexed by the control's number, so its order must follow TouchControl. It has no
  // entry for AnyKey, and callers must leave that control out.
  constexpr Action kActionsOfControls[] = {Action::Forward, Action::Back, Action::StrafeLeft, Action::StrafeRight,
                                           Action::Cast,    Action::Map,  Action::Pause,      Action::Quit};
  return kActionsOfControls[static_cast<int>(c)];
}

// Both steps may come back empty, and the two kinds of empty look the same to the caller.
std::optional<BiosKey> Word(const DomKeyEvent& e) {
  const auto press = DomKeyPress(e);
  if (!press) return std::nullopt;
  return BiosWord(*press);
}

TEST(DomKeyPress, GivesTheWordsTheWindowGives) {
  // For letters the event's key text decides, not the Shift flag: Caps Lock with Shift gives a
  // small w although Shift is down. With Alt the word has no character, only a scan code. On the
  // number pad the text tells a digit from a cursor key, so Numpad8 gives '8' or scan code 72.
  const DomCase cases[] = {
      {"w", {"KeyW", "w"}, C('w')},
      {"Shift+w", {"KeyW", "W", true}, C('W')},
      {"Caps w", {"KeyW", "W"}, C('W')},
      {"Caps+Shift w", {"KeyW", "w", true}, C('w')},
      {"the layout's letter: z where US has y", {"KeyY", "z"}, C('z')},
      {"digit", {"Digit7", "7"}, C('7')},
      {"Shift+1 as on the US keyboard", {"Digit1", "!", true}, C('!')},
      {"Shift+slash", {"Slash", "?", true}, C('?')},
      {"Shift+quote", {"Quote", "\"", true}, C('"')},
      {"comma", {"Comma", ","}, C(',')},
      {"Esc", {"Escape", "Escape"}, C(27)},
      {"Tab", {"Tab", "Tab"}, C(9)},
      {"Shift+Tab", {"Tab", "Tab", true}, X(15)},
      {"Space", {"Space", " "}, C(32)},
      {"Enter", {"Enter", "Enter"}, C(13)},
      {"pad Enter", {"NumpadEnter", "Enter"}, C(13)},
      {"Backspace", {"Backspace", "Backspace"}, C(8)},
      {"Up", {"ArrowUp", "ArrowUp"}, X(72)},
      {"Left", {"ArrowLeft", "ArrowLeft"}, X(75)},
      {"Delete", {"Delete", "Delete"}, X(83)},
      {"F1", {"F1", "F1"}, X(59)},
      {"Shift+F2", {"F2", "F2", true}, X(85)},
      {"F10", {"F10", "F10"}, X(68)},
      {"Alt+F4", {"F4", "F4", false, false, true}, X(107)},
      {"Alt+w: the letter's scan code", {"KeyW", "w", false, false, true}, X(17)},
      {"Alt+1", {"Digit1", "1", false, false, true}, X(120)},
      {"pad 8 with Num Lock", {"Numpad8", "8"}, C('8')},
      {"pad 8 without Num Lock", {"Numpad8", "ArrowUp"}, X(72)},
      {"Shift+pad 8 with Num Lock: the cursor key, as on the PC", {"Numpad8", "ArrowUp", true}, X(72)},
      {"pad 5 without Num Lock", {"Numpad5", "Clear"}, std::nullopt},
      {"pad plus", {"NumpadAdd", "+"}, C('+')},
      {"a modifier alone", {"ShiftLeft", "Shift", true}, std::nullopt},
      {"a key the PC lacked", {"IntlBackslash", "<"}, std::nullopt},
      {"F13", {"F13", "F13"}, std::nullopt},
  };
  for (const DomCase& c : cases) {
    EXPECT_EQ(Word(c.Event), c.Want) << c.What;
  }
}

TEST(TouchKey, PressesTheUsKeyboardsKeysForTheGamesCommands) {
  const std::pair<TouchControl, BiosKey> cases[] = {
      {TouchControl::Forward, C('w')}, {TouchControl::Back, C('s')},  {TouchControl::StrafeLeft, C('a')},
      {TouchControl::StrafeRight, C('d')}, {TouchControl::Cast, C(' ')}, {TouchControl::Map, C(9)},
      {TouchControl::Pause, C('p')}, {TouchControl::Escape, C(27)}, {TouchControl::AnyKey, C(13)},
  };
  for (const auto& [control, want] : cases) {
    const auto key = TouchKey(static_cast<int>(control));
    ASSERT_TRUE(key) << static_cast<int>(control);
    EXPECT_EQ(Word(*key), want) << key->Code;
    // A touch key that the browser kept would never reach the game.
    EXPECT_FALSE(KeptFromGame(key->Code, false, false)) << key->Code;
  }
  EXPECT_FALSE(TouchKey(-1));
  EXPECT_FALSE(TouchKey(kTouchControls));
}

TEST(TouchKey, PressesAKeyBoundToItsActionWhereThePlayerRebound) {
  KeyBindings bound;
  // Two keys are bound here, and W is expected although Up is listed first. StrafeLeft is not
  // rebound below, so its default, KeyA, must still come out.
  bound.Bind(Action::Forward, "Up W");
  bound.Bind(Action::Back, "Keypad2");
  bound.Bind(Action::Cast, "Mouse3");
  bound.Bind(Action::Map, "M");
  bound.Bind(Action::Pause, "Pause");
  const std::pair<TouchControl, const char*> cases[] = {
      {TouchControl::Forward, "KeyW"},  // a letter first
      {TouchControl::Back, "Numpad2"},
      {TouchControl::StrafeLeft, "KeyA"},
      {TouchControl::Cast, "Space"},  // only a mouse button: the default key
      {TouchControl::Map, "KeyM"},
      {TouchControl::Pause, "Pause"},
      {TouchControl::Escape, "Escape"},
      {TouchControl::AnyKey, "Enter"},
  };
  for (bool by_layout : {false, true}) {
    for (const auto& [control, want] : cases) {
      const auto key = TouchKey(static_cast<int>(control), bound, by_layout);
      ASSERT_TRUE(key) << want;
      EXPECT_EQ(key->Code, want) << by_layout;
      // These two cannot be traced back to an action: Space no longer casts once Cast is bound to
      // Mouse3 alone, and AnyKey stands for no action.
      if (control == TouchControl::Cast || control == TouchControl::AnyKey) continue;
      const auto press = DomKeyPress(*key);
      ASSERT_TRUE(press) << want;
      EXPECT_EQ(bound.ActionOf(KeyIdOf(*press, by_layout)), ActionOfTouch(control)) << want;
    }
  }
  EXPECT_FALSE(TouchKey(kTouchControls, bound, false));
}

TEST(KeptFromGame, LeavesTheBrowsersKeysAndThePagesScreenshotKey) {
  for (const char* code : {"F5", "F9", "F11", "F12"}) EXPECT_TRUE(KeptFromGame(code, false, false)) << code;
  // The flags matter as well as the code: KeyW is kept when the last flag is set, yet goes to the
  // game when both are clear.
  EXPECT_TRUE(KeptFromGame("KeyR", true, false));
  EXPECT_TRUE(KeptFromGame("KeyW", false, true));
  for (const char* code : {"Tab", "Space", "Backspace", "Escape", "KeyW", "F1", "F10"}) {
    EXPECT_FALSE(KeptFromGame(code, false, false)) << code;
  }
}

}  // namespace
}  // namespace dk
