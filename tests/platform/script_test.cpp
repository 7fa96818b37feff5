/*
 * Feeds script text to the parser and checks the flat, ordered list of events that comes back, or
 * the error that stops it. One line can yield several events, since text becomes one key event per
 * character.
 */
#include "platform/headless/script.h"

#include <gtest/gtest.h>

namespace dk {
namespace {

TEST(Script, EveryVerb) {
  const auto ev = ParseScript(
      "# a comment\n"
      "\n"
      "0 key x\n"
      "0 key esc   # Esc\n"
      "1 key tab\n"
      "1 key space\n"
      "1 key enter\n"
      "2 key 0\n"
      "2 key 72\n"
      "3 key #\n"
      "4 text WASD\n"
      "5 mouse -40\n"
      "5 buttons 3\n",
      "s.txt");
  // Eight key lines, four letters from the text line, one mouse and one buttons event make 14; the
  // comment and blank lines add none.
  ASSERT_EQ(ev.size(), 14u);
  // A number after key is a byte value, so "key 0" gives 0 and not the character '0'.
  const std::uint8_t keys[] = {'x', 27, 9, 32, 13, 0, 72, '#', 'W', 'A', 'S', 'D'};
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(ev[i].Kind, ScriptEvent::Type::Key);
    EXPECT_EQ(ev[i].Char, keys[i]) << i;
  }
  EXPECT_EQ(ev[8].Frame, 4);
  EXPECT_EQ(ev[12].Kind, ScriptEvent::Type::Mouse);
  EXPECT_EQ(ev[12].Value, -40);
  EXPECT_EQ(ev[13].Kind, ScriptEvent::Type::Buttons);
  EXPECT_EQ(ev[13].Value, 3);
}

TEST(Script, MalformedLinesNameFileAndLine) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"0 jump\n", "s.txt:1: unknown verb \"jump\""},
      {"\n# c\nx key a\n", "s.txt:3: frame number \"x\""},
      {"-1 key a\n", "s.txt:1: frame number"},
      {"99999999999999 key a\n", "s.txt:1: frame number"},
      {"5 key a\n4 key b\n", "s.txt:2: frame 4 comes after frame 5"},
      {"0 key\n", "s.txt:1: key needs a name"},
      {"0 key 256\n", "s.txt:1: unknown key \"256\""},
      {"0 key shift\n", "s.txt:1: unknown key"},
      {"0 mouse left\n", "s.txt:1: mouse needs"},
      {"0 buttons 8\n", "s.txt:1: buttons needs a mask 0..7"},
      {"7\n", "s.txt:1: an event needs a verb"},
      {"0 key a b\n", "s.txt:1: key takes one name"},
  };
  for (const auto& c : cases) {
    try {
      ParseScript(c.text, "s.txt");
      ADD_FAILURE() << c.text;
    } catch (const ScriptError& e) {
      // rfind from position 0 matches only at the start, so a case may give just the beginning of
      // the message. Blank and comment lines still count towards the line number.
      EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
    }
  }
}

TEST(Script, MissingFile) {
  EXPECT_THROW(LoadScript("/nonexistent/script.txt"), LoadError);
}

}  // namespace
}  // namespace dk
