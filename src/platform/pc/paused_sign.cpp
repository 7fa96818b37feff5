/*
 * Draws the word PAUSED on a dark box in the middle of a copy of the picture, leaving the caller's
 * pixels alone. Pixels are palette indices, so the sign adds no colours: it searches the current
 * palette for its brightest and darkest entries and draws with those.
 */
#include "platform/pc/paused_sign.h"

#include <algorithm>
#include <string_view>

namespace dk {

namespace {

constexpr int kGlyphW = 5, kGlyphH = 7, kZoom = 3, kGap = 1, kBorder = 4;

// The six letters, five bits a row, the leftmost the highest.
struct Glyph {
  char Letter;
  std::array<std::uint8_t, kGlyphH> Rows;
};
constexpr std::array<Glyph, 5> kGlyphs = {{
    {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}},
}};
// D has no row in kGlyphs; RowsOf falls back to it for any letter not found there.
constexpr std::array<std::uint8_t, kGlyphH> kD = {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E};

const std::array<std::uint8_t, kGlyphH>& RowsOf(char c) {
  for (const Glyph& g : kGlyphs) {
    if (g.Letter == c) return g.Rows;
  }
  return kD;
}

int Brightness(const DacColours& palette, int i) {
  const auto at = static_cast<std::size_t>(i) * 3;
  return palette[at] + palette[at + 1] + palette[at + 2];
}

}  // namespace

std::array<std::uint8_t, kScreenBytes> WithPausedSign(const std::uint8_t* picture, const DacColours& palette) {
  std::array<std::uint8_t, kScreenBytes> out{};
  std::copy(picture, picture + kScreenBytes, out.begin());
  // Both searches start at entry 0 and move only on a strict difference, so the lowest index wins
  // a tie.
  int bright = 0, dark = 0;
  for (int i = 1; i < 256; ++i) {
    if (Brightness(palette, i) > Brightness(palette, bright)) bright = i;
    if (Brightness(palette, i) < Brightness(palette, dark)) dark = i;
  }
  constexpr std::string_view kText = "PAUSED";
  // The gap after the last letter is taken off again: 6 * 6 * 3 - 3 = 105 pixels.
  constexpr int kTextW = static_cast<int>(kText.size()) * (kGlyphW + kGap) * kZoom - kGap * kZoom;
  constexpr int kTextH = kGlyphH * kZoom;
  const int x0 = (kScreenWidth - kTextW) / 2, y0 = (kScreenHeight - kTextH) / 2;
  // Checks no bounds: the box, 113 by 29 pixels with its border, has to fit the screen.
  auto put = [&](int x, int y, int colour) { out[static_cast<std::size_t>(y * kScreenWidth + x)] = static_cast<std::uint8_t>(colour); };
  for (int y = y0 - kBorder; y < y0 + kTextH + kBorder; ++y) {
    for (int x = x0 - kBorder; x < x0 + kTextW + kBorder; ++x) put(x, y, dark);
  }
  for (std::size_t i = 0; i < kText.size(); ++i) {
    const auto& rows = RowsOf(kText[i]);
    const int gx = x0 + static_cast<int>(i) * (kGlyphW + kGap) * kZoom;
    for (int r = 0; r < kGlyphH; ++r) {
      for (int c = 0; c < kGlyphW; ++c) {
        // Bit 0x10 is the left column, so 0x1E lights columns 0 to 3.
        if ((rows[static_cast<std::size_t>(r)] & (0x10 >> c)) == 0) continue;
        for (int dy = 0; dy < kZoom; ++dy) {
          for (int dx = 0; dx < kZoom; ++dx) put(gx + c * kZoom + dx, y0 + r * kZoom + dy, bright);
        }
      }
    }
  }
  return out;
}

}  // namespace dk
