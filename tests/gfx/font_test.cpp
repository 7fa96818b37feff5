/*
 * Checks the 5 by 5 pixel font: the order of its characters, their shapes, the spacing of text and
 * the clipping at the screen edges. Each drawing test starts from a buffer filled with one
 * background colour, draws in a different ink, and compares the pixels with patterns written out
 * by hand. Because both colours are known, stray writes show up as well as missing ones. The
 * pattern table is in font order, which lets a test find a glyph's rows through FontIndex.
 */
#include "gfx/font.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace dk {
namespace {

// Differs from kInk and from zero, so an untouched pixel can be told both from a drawn one and
// from one that was cleared.
constexpr std::uint8_t kBackground = 7;
constexpr std::uint8_t kInk = 200;

std::unique_ptr<World> BlankWorld() {
  auto w = std::make_unique<World>();
  w->BackBuffer.fill(kBackground);
  return w;
}

// Does no bounds check, so callers must keep x and y on the screen. An x of 320 would quietly read
// the start of the next row.
std::uint8_t Pixel(const World& w, int x, int y) {
  return w.BackBuffer[static_cast<std::size_t>(y * kScreenWidth + x)];
}

// Rows of the picture in a window, '#' for ink and '.' for background.
std::vector<std::string> Window(const World& w, int x0, int y0, int width, int height) {
  std::vector<std::string> rows;
  for (int y = y0; y < y0 + height; ++y) {
    std::string row;
    for (int x = x0; x < x0 + width; ++x) {
      const std::uint8_t p = Pixel(w, x, y);
      // Any third colour becomes '?', which occurs in no expected pattern, so a write in the wrong
      // colour fails the comparison.
      row += p == kInk ? '#' : p == kBackground ? '.' : '?';
    }
    rows.push_back(row);
  }
  return rows;
}

struct GlyphCase {
  char Ch;
  std::vector<std::string> Rows;
};

// The font as it was drawn, written out again independently of the source.
const std::vector<GlyphCase> kGlyphs = {
    {'A', {".###.", "#...#", "#####", "#...#", "#...#"}}, {'B', {"####.", "#...#", "####.", "#...#", "####."}},
    {'C', {".####", "#....", "#....", "#....", ".####"}}, {'D', {"####.", "#...#", "#...#", "#...#", "####."}},
    {'E', {"#####", "#....", "####.", "#....", "#####"}}, {'F', {"#####", "#....", "####.", "#....", "#...."}},
    {'G', {".####", "#....", "#.###", "#...#", ".###."}}, {'H', {"#...#", "#...#", "#####", "#...#", "#...#"}},
    {'I', {"#####", "..#..", "..#..", "..#..", "#####"}}, {'J', {".####", "...#.", "...#.", "#..#.", ".##.."}},
    {'K', {"#...#", "#..#.", "###..", "#..#.", "#...#"}}, {'L', {"#....", "#....", "#....", "#...#", "#####"}},
    {'M', {"#...#", "##.##", "#.#.#", "#...#", "#...#"}}, {'N', {"#...#", "##..#", "#.#.#", "#..##", "#...#"}},
    {'O', {".###.", "#...#", "#...#", "#...#", ".###."}}, {'P', {"####.", "#...#", "####.", "#....", "#...."}},
    {'Q', {".###.", "#...#", "#...#", "#..#.", ".##.#"}}, {'R', {"####.", "#...#", "####.", "#.#..", "#..##"}},
    {'S', {".####", "#....", ".###.", "....#", "####."}}, {'T', {"#####", "..#..", "..#..", "..#..", "..#.."}},
    {'U', {"#...#", "#...#", "#...#", "#...#", ".###."}}, {'V', {"#...#", "#...#", ".#.#.", ".#.#.", "..#.."}},
    {'W', {"#...#", "#.#.#", "#.#.#", "#.#.#", ".#.#."}}, {'X', {"#...#", ".#.#.", "..#..", ".#.#.", "#...#"}},
    {'Y', {"#...#", ".#.#.", "..#..", "..#..", "..#.."}}, {'Z', {"#####", "...#.", "..#..", ".#...", "#####"}},
    {'0', {".###.", "#..##", "#.#.#", "##..#", ".###."}}, {'1', {"###..", "..#..", "..#..", "..#..", "#####"}},
    {'2', {".###.", "#...#", "...#.", "..#..", "#####"}}, {'3', {"#####", "...#.", "..#..", "...#.", "#####"}},
    {'4', {"#...#", "#...#", "#####", "....#", "....#"}}, {'5', {"#####", "#....", "####.", "....#", "####."}},
    {'6', {".####", "#....", "####.", "#...#", "####."}}, {'7', {"#####", "....#", "....#", "...#.", "..#.."}},
    {'8', {".###.", "#...#", ".###.", "#...#", ".###."}}, {'9', {".###.", "#...#", ".####", "....#", ".###."}},
    {':', {".....", "..#..", ".....", ".....", "..#.."}}, {'!', {"..#..", "..#..", "..#..", ".....", "..#.."}},
    {' ', {".....", ".....", ".....", ".....", "....."}}, {'.', {".....", ".....", ".....", ".#...", "....."}},
    {',', {".....", ".....", ".....", ".#...", "#...."}},
};

TEST(Font, CharactersComeInTheirOrder) {
  ASSERT_EQ(FontChars.size(), 41u);
  ASSERT_EQ(kGlyphs.size(), 41u);
  for (std::size_t k = 0; k < kGlyphs.size(); ++k) {
    // FontIndex counts from 1 and keeps 0 for characters that are not in the font. 'A' is
    // therefore 1, '0' is 27 and ',' is 41, each one more than its place in the table.
    EXPECT_EQ(FontChars[k], kGlyphs[k].Ch) << "character " << k + 1;
    EXPECT_EQ(FontIndex(kGlyphs[k].Ch), static_cast<std::int32_t>(k + 1));
  }
  for (char c : std::string("abz;?-'\"#\t")) EXPECT_EQ(FontIndex(c), 0) << int(c);
  // Tested apart from the loop above, since a string built from a literal ends before its
  // terminating null.
  EXPECT_EQ(FontIndex('\0'), 0);
}

TEST(Font, EveryGlyphDrawsItsPattern) {
  for (const GlyphCase& g : kGlyphs) {
    auto w = BlankWorld();
    DrawChar(*w, 100, 50, g.Ch, kInk);
    // A one-pixel frame around the cell must stay untouched.
    std::vector<std::string> expected = {"......."};
    for (const auto& r : g.Rows) expected.push_back("." + r + ".");
    expected.push_back(".......");
    // The window starts one pixel up and left of the cell at (100, 50), which makes it 7 by 7 with
    // the frame.
    EXPECT_EQ(Window(*w, 99, 49, 7, 7), expected) << "glyph '" << g.Ch << "'";
  }
}

TEST(Font, UnlitCellsAndSpacesLeaveTheBackground) {
  auto w = BlankWorld();
  DrawText(*w, 0, 0, "     ", kInk);
  DrawText(*w, 10, 10, "", kInk);
  for (std::uint8_t p : w->BackBuffer) ASSERT_EQ(p, kBackground);
}

TEST(Font, UnknownCharactersDrawNothingButAdvance) {
  auto w = BlankWorld();
  // Characters advance by 6 pixels, five for the cell and one for the gap. The first A covers
  // columns 10 to 14, the b would cover 16 to 20, and the second A starts at 10 + 2 * 6 = 22.
  DrawText(*w, 10, 20, "AbA", kInk);
  auto expected_a = std::vector<std::string>{".###.", "#...#", "#####", "#...#", "#...#"};
  EXPECT_EQ(Window(*w, 10, 20, 5, 5), expected_a);
  EXPECT_EQ(Window(*w, 15, 20, 7, 5), std::vector<std::string>(5, "......."));  // gap and the b's place
  EXPECT_EQ(Window(*w, 22, 20, 5, 5), expected_a);
  // Row 22 is the A's full crossbar, so this is the pixel right after its last lit one.
  EXPECT_EQ(Pixel(*w, 27, 22), kBackground);
}

TEST(Font, FpsLabelCoversItsBox) {
  auto w = BlankWorld();
  DrawText(*w, 5, 5, "FPS:", kInk);
  // Starting values lie outside the screen on the wrong side, so if nothing is drawn the
  // expectations below fail.
  int min_x = 1000, max_x = -1, min_y = 1000, max_y = -1;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      if (Pixel(*w, x, y) != kInk) continue;
      min_x = std::min(min_x, x), max_x = std::max(max_x, x);
      min_y = std::min(min_y, y), max_y = std::max(max_y, y);
    }
  }
  // The four cells span columns 5 to 27; the last lit column is the colon's middle.
  EXPECT_EQ(min_x, 5);
  EXPECT_EQ(max_x, 25);
  EXPECT_EQ(min_y, 5);
  EXPECT_EQ(max_y, 9);
  // The colon's place, columns 23..27, lights only (25, 6) and (25, 9).
  EXPECT_EQ(Window(*w, 23, 5, 5, 5), (std::vector<std::string>{".....", "..#..", ".....", ".....", "..#.."}));
}

struct ClipCase {
  std::int32_t X, Y;
};

TEST(Font, GlyphsAreClippedCellByCell) {
  // Drawn anywhere, a glyph shows exactly the cells of its pattern that fall
  // on the screen, and writes nothing else.
  const ClipCase cases[] = {
      {318, 50}, {-2, 50}, {-4, 50}, {-5, 50},  {319, 199}, {100, -2}, {100, 197}, {100, 199},
      {100, 200}, {-5, -5}, {320, 0}, {0, 0}, {315, 195},
  };
  // M has its first and last columns lit in all five rows, so a column lost or wrongly kept at a
  // side edge is noticed. FontIndex counts from 1, hence the subtraction.
  const auto& pattern = kGlyphs[static_cast<std::size_t>(FontIndex('M') - 1)].Rows;
  for (const ClipCase& c : cases) {
    auto w = BlankWorld();
    DrawChar(*w, c.X, c.Y, 'M', kInk);
    // The whole screen is compared, not just the glyph's surroundings, because an unclipped column
    // past 319 would turn up at the left of the next row.
    for (int y = 0; y < kScreenHeight; ++y) {
      for (int x = 0; x < kScreenWidth; ++x) {
        const int i = x - c.X, j = y - c.Y;
        const bool lit = i >= 0 && i < 5 && j >= 0 && j < 5 && pattern[static_cast<std::size_t>(j)][static_cast<std::size_t>(i)] == '#';
        ASSERT_EQ(Pixel(*w, x, y), lit ? kInk : kBackground) << "glyph at (" << c.X << ", " << c.Y << "), pixel (" << x
                                                             << ", " << y << ")";
      }
    }
  }
}

TEST(Font, TextFarOffTheScreenDrawsNothing) {
  auto w = BlankWorld();
  constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
  constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
  const std::string long_text(255, 'W');
  // Adding even a cell's width to this x passes the 32-bit maximum, so the position arithmetic
  // must not wrap round to a place on the screen.
  DrawText(*w, kMax - 3, 10, long_text, kInk);
  // 255 characters advance 1530 pixels, which still leaves the text far to the left of column 0.
  DrawText(*w, kMin, 10, long_text, kInk);
  // Here x is on the screen and only the rows are out of range; y + 3 already exceeds the maximum.
  DrawText(*w, 10, kMax - 2, long_text, kInk);
  DrawChar(*w, kMax, kMin, 'W', kInk);
  for (std::uint8_t p : w->BackBuffer) ASSERT_EQ(p, kBackground);
}

}  // namespace
}  // namespace dk
