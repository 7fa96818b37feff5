/*
 * Feeds short literal texts to a TextReader and checks both what comes back and where the reader
 * stands afterwards, mostly by reading the next character. Raw characters and line skipping come
 * first, then the number readers built for the same stream. A reader only moves forward, so the
 * case tables build a fresh one for each text. Failed numbers come back as an empty optional, with
 * the reason in `why`.
 */
#include "world/text_reader.h"

#include <gtest/gtest.h>

namespace dk {
namespace {

TEST(TextReader, CharactersComeRawAndEndOfFileRepeats) {
  TextReader in(std::string("a\r\nb", 4));
  EXPECT_EQ(in.ReadChar(), 'a');
  EXPECT_EQ(in.ReadChar(), 13);
  EXPECT_EQ(in.ReadChar(), 10);
  EXPECT_EQ(in.ReadChar(), 'b');
  for (int i = 0; i < 3; ++i) EXPECT_EQ(in.ReadChar(), kEndOfFile);
}

// In the last case the first CR has no LF behind it, so it ends the line alone and the second CR
// is the next character read.
TEST(TextReader, LineEnds) {
  struct Case {
    const char* text;
    char next_after_skip;
  };
  // CR LF ends a line, CR alone ends a line, LF alone does not.
  const Case cases[] = {
      {"abc\r\nX", 'X'},
      {"abc\rX", 'X'},
      {"abc\nxy\r\nX", 'X'},
      {"\r\nX", 'X'},
      {"\r\r\nX", '\r'},
  };
  for (const auto& c : cases) {
    TextReader in(c.text);
    in.SkipLine();
    EXPECT_EQ(in.ReadChar(), static_cast<std::uint8_t>(c.next_after_skip)) << c.text;
  }
}

TEST(TextReader, SkipLineStopsAtCtrlZ) {
  // The literal is split after \x1A because a hex escape swallows every hex digit that follows,
  // and c and d are hex digits.
  TextReader in(std::string("ab\x1A" "cd\r\nX"));
  in.SkipLine();
  EXPECT_EQ(in.ReadChar(), kEndOfFile);  // the literal Ctrl-Z is not passed by a skip
  // Ctrl-Z reads as end of file but is consumed, unlike the real end, so the text behind it can
  // still be read.
  EXPECT_EQ(in.ReadChar(), 'c');
  TextReader empty("");
  empty.SkipLine();
  EXPECT_EQ(empty.ReadChar(), kEndOfFile);
}

TEST(TextReader, RealNumberForms) {
  struct Case {
    const char* text;
    Real value;
  };
  // Blanks and line ends before a number are skipped. A comma does not end a number, so "3," fails
  // as a whole.
  const Case cases[] = {
      {"5", 5.0_r},        {"+5", 5.0_r},        {"-5.25", -5.25_r},   {"  \t\r\n 7.5", 7.5_r},
      {"1e1", 10.0_r},     {"1E+1", 10.0_r},     {"25e-1", 2.5_r},     {"0.1", 0.1_r},
      {"12.5\x1A", 12.5_r}, {"3,", 0.0_r /*not a number, see below*/},
  };
  for (const auto& c : cases) {
    TextReader in(c.text);
    std::string why;
    auto v = in.ReadReal(&why);
    if (std::string(c.text) == "3,") {
      EXPECT_FALSE(v) << c.text;
      continue;
    }
    ASSERT_TRUE(v) << c.text << ": " << why;
    EXPECT_EQ(*v, c.value) << c.text;
  }
}

TEST(TextReader, DecimalsAreTheNearestExtendedValue) {
  TextReader in("0.1");
  std::string why;
  // A parser that went through double would return the second value below and fail here.
  EXPECT_EQ(*in.ReadReal(&why), 0.1_r);
  // The double nearest 0.1, exactly: a different value.
  EXPECT_NE(*ParseReal("0.1000000000000000055511151231257827021181583404541015625"), 0.1_r);
}

TEST(TextReader, MalformedNumbers) {
  const char* cases[] = {"abc", "1.", ".5", "1e", "--1", "1..2", "1e+", "5x", "", "   \r\n", ("\x1A" "5")};
  for (const char* text : cases) {
    TextReader in(text);
    std::string why;
    EXPECT_FALSE(in.ReadReal(&why)) << "'" << text << "'";
    EXPECT_FALSE(why.empty());
  }
}

TEST(TextReader, NumberEndsAtBlankLineEndOrCtrlZ) {
  TextReader in("5 10\r\nX");
  std::string why;
  EXPECT_EQ(*in.ReadReal(&why), 5.0_r);
  EXPECT_EQ(*in.ReadReal(&why), 10.0_r);
  // The character that ends a number stays unread: the CR is still there after the 10.
  EXPECT_EQ(in.ReadChar(), 13);
  TextReader two_lines("5\r\n10\r\n");
  EXPECT_EQ(*two_lines.ReadReal(&why), 5.0_r);
  EXPECT_EQ(*two_lines.ReadReal(&why), 10.0_r);
}

TEST(TextReader, NumberOfMoreThanSixtyFourCharactersIsRefused) {
  const std::string ok(64, '1');
  TextReader fits(ok + " ");
  std::string why;
  EXPECT_TRUE(fits.ReadReal(&why)) << why;
  // The limit is on characters, whatever the value: 64 ones pass and 65 fail.
  TextReader too_long(std::string(65, '1'));
  EXPECT_FALSE(too_long.ReadReal(&why));
  EXPECT_NE(why.find("too long"), std::string::npos);
}

TEST(TextReader, Integers) {
  std::string why;
  struct Case {
    const char* text;
    bool ok;
    std::int32_t value;
  };
  // 2147483647 is the largest 32-bit value; one more must be refused, not wrapped to a negative
  // number.
  const Case cases[] = {
      {"64", true, 64},          {"-3", true, -3},         {"+8", true, 8},
      {"2147483647", true, 2147483647}, {"2147483648", false, 0}, {"1000000", true, 1000000},
      {"1.5", false, 0},         {"x", false, 0},          {"", false, 0},
  };
  for (const auto& c : cases) {
    TextReader in(c.text);
    auto v = in.ReadInteger(&why);
    EXPECT_EQ(v.has_value(), c.ok) << c.text;
    if (c.ok && v) {
      EXPECT_EQ(*v, c.value) << c.text;
    }
  }
}

}  // namespace
}  // namespace dk
