// The built-in 5 x 5 bitmap font of 41 characters, and text drawing.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "world/world.h"

namespace dk {

// The drawable characters; character k (1..41) is FontChars[k - 1]. There
// are no lower-case letters.
inline constexpr std::string_view FontChars = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789:! .,";
inline constexpr std::int32_t kFontCharCount = 41;
inline constexpr std::int32_t kGlyphSize = 5;
// The advance from one character to the next, spaces and unknown ones included.
inline constexpr std::int32_t kCharAdvance = 6;

// Five rows top to bottom of five cells left to right; 1 lit, 0 unlit.
using Glyph = std::array<std::array<std::uint8_t, kGlyphSize>, kGlyphSize>;

// The glyph of character k (1..41) is FontGlyphs[k - 1].
extern const std::array<Glyph, kFontCharCount> FontGlyphs;

// 1..41 for a character of the font (the first match), 0 for any other.
std::int32_t FontIndex(char ch);

// Draws the glyph's lit cells into the frame with its top-left cell at (x, y); unlit cells
// and cells off the screen are left alone. A character outside the font
// draws nothing.
void DrawChar(Frame& frame, std::int32_t x, std::int32_t y, char ch, std::uint8_t colour);
// Draws the characters 6 pixels apart on one line from (x, y).
void DrawText(Frame& frame, std::int32_t x, std::int32_t y, std::string_view text, std::uint8_t colour);

}  // namespace dk
