#include "gfx/font.h"

#include "gfx/display.h"

namespace dk {

namespace {

// A glyph from five rows drawn with '#' for a lit cell, so the table below
// reads like the font itself.
constexpr Glyph G(const char (&r1)[6], const char (&r2)[6], const char (&r3)[6], const char (&r4)[6],
                  const char (&r5)[6]) {
  const char* rows[kGlyphSize] = {r1, r2, r3, r4, r5};
  Glyph g{};
  for (std::size_t j = 0; j < kGlyphSize; ++j) {
    for (std::size_t i = 0; i < kGlyphSize; ++i) g[j][i] = rows[j][i] == '#' ? 1 : 0;
  }
  return g;
}

}  // namespace

const std::array<Glyph, kFontCharCount> FontGlyphs = {
    G(".###.", "#...#", "#####", "#...#", "#...#"),  // A
    G("####.", "#...#", "####.", "#...#", "####."),  // B
    G(".####", "#....", "#....", "#....", ".####"),  // C
    G("####.", "#...#", "#...#", "#...#", "####."),  // D
    G("#####", "#....", "####.", "#....", "#####"),  // E
    G("#####", "#....", "####.", "#....", "#...."),  // F
    G(".####", "#....", "#.###", "#...#", ".###."),  // G
    G("#...#", "#...#", "#####", "#...#", "#...#"),  // H
    G("#####", "..#..", "..#..", "..#..", "#####"),  // I
    G(".####", "...#.", "...#.", "#..#.", ".##.."),  // J
    G("#...#", "#..#.", "###..", "#..#.", "#...#"),  // K
    G("#....", "#....", "#....", "#...#", "#####"),  // L
    G("#...#", "##.##", "#.#.#", "#...#", "#...#"),  // M
    G("#...#", "##..#", "#.#.#", "#..##", "#...#"),  // N
    G(".###.", "#...#", "#...#", "#...#", ".###."),  // O
    G("####.", "#...#", "####.", "#....", "#...."),  // P
    G(".###.", "#...#", "#...#", "#..#.", ".##.#"),  // Q
    G("####.", "#...#", "####.", "#.#..", "#..##"),  // R
    G(".####", "#....", ".###.", "....#", "####."),  // S
    G("#####", "..#..", "..#..", "..#..", "..#.."),  // T
    G("#...#", "#...#", "#...#", "#...#", ".###."),  // U
    G("#...#", "#...#", ".#.#.", ".#.#.", "..#.."),  // V
    G("#...#", "#.#.#", "#.#.#", "#.#.#", ".#.#."),  // W
    G("#...#", ".#.#.", "..#..", ".#.#.", "#...#"),  // X
    G("#...#", ".#.#.", "..#..", "..#..", "..#.."),  // Y
    G("#####", "...#.", "..#..", ".#...", "#####"),  // Z
    G(".###.", "#..##", "#.#.#", "##..#", ".###."),  // 0
    G("###..", "..#..", "..#..", "..#..", "#####"),  // 1
    G(".###.", "#...#", "...#.", "..#..", "#####"),  // 2
    G("#####", "...#.", "..#..", "...#.", "#####"),  // 3
    G("#...#", "#...#", "#####", "....#", "....#"),  // 4
    G("#####", "#....", "####.", "....#", "####."),  // 5
    G(".####", "#....", "####.", "#...#", "####."),  // 6
    G("#####", "....#", "....#", "...#.", "..#.."),  // 7
    G(".###.", "#...#", ".###.", "#...#", ".###."),  // 8
    G(".###.", "#...#", ".####", "....#", ".###."),  // 9
    G(".....", "..#..", ".....", ".....", "..#.."),  // colon
    G("..#..", "..#..", "..#..", ".....", "..#.."),  // exclamation mark
    G(".....", ".....", ".....", ".....", "....."),  // space
    G(".....", ".....", ".....", ".#...", "....."),  // full stop
    G(".....", ".....", ".....", ".#...", "#...."),  // comma
};

std::int32_t FontIndex(char ch) {
  for (std::int32_t k = 1; k <= kFontCharCount; ++k) {
    if (FontChars[static_cast<std::size_t>(k - 1)] == ch) return k;
  }
  return 0;
}

namespace {

// A cell's pixel, dropped when it lies off the screen. The sum is taken wide
// so that a text placed near the ends of the coordinate range cannot wrap
// back onto the screen.
void PutCell(Frame& frame, std::int64_t x, std::int64_t y, std::uint8_t colour) {
  if (x < 0 || x >= kScreenWidth || y < 0 || y >= kScreenHeight) return;
  PutPixelClipped(frame, static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), colour);
}

void DrawCharAt(Frame& frame, std::int64_t x, std::int64_t y, char ch, std::uint8_t colour) {
  const std::int32_t k = FontIndex(ch);
  if (k == 0) return;
  const Glyph& glyph = FontGlyphs[static_cast<std::size_t>(k - 1)];
  for (std::int32_t j = 1; j <= kGlyphSize; ++j) {
    for (std::int32_t i = 1; i <= kGlyphSize; ++i) {
      if (glyph[static_cast<std::size_t>(j - 1)][static_cast<std::size_t>(i - 1)] != 0) {
        PutCell(frame, x + i - 1, y + j - 1, colour);
      }
    }
  }
}

}  // namespace

void DrawChar(Frame& frame, std::int32_t x, std::int32_t y, char ch, std::uint8_t colour) {
  DrawCharAt(frame, x, y, ch, colour);
}

void DrawText(Frame& frame, std::int32_t x, std::int32_t y, std::string_view text, std::uint8_t colour) {
  for (std::size_t k = 1; k <= text.size(); ++k) {
    DrawCharAt(frame, static_cast<std::int64_t>(x) + kCharAdvance * static_cast<std::int64_t>(k - 1), y,
               text[k - 1], colour);
  }
}

}  // namespace dk
