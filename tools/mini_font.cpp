/*
 * Paints short labels into an RGBA image from a built-in table of 3 x 5 bitmaps. DrawLabel looks
 * up each character through Find and turns every '#' of its glyph into a filled square. Each
 * character takes a cell four font pixels wide, three for the glyph and one for the gap, and
 * LabelWidth relies on the same step, so the two must change together.
 */
#include "mini_font.h"

#include <array>
#include <cctype>

namespace dk::tools {

namespace {

struct Glyph {
  char Ch;
  // Top to bottom; each string needs at least three characters, since DrawLabel reads columns 0 to
  // 2 unchecked.
  std::array<const char*, 5> Rows;
};

constexpr Glyph kGlyphs[] = {
    {'A', {".#.", "#.#", "###", "#.#", "#.#"}}, {'B', {"##.", "#.#", "##.", "#.#", "##."}},
    {'C', {".##", "#..", "#..", "#..", ".##"}}, {'D', {"##.", "#.#", "#.#", "#.#", "##."}},
    {'E', {"###", "#..", "##.", "#..", "###"}}, {'F', {"###", "#..", "##.", "#..", "#.."}},
    {'G', {".##", "#..", "#.#", "#.#", ".##"}}, {'H', {"#.#", "#.#", "###", "#.#", "#.#"}},
    {'I', {"###", ".#.", ".#.", ".#.", "###"}}, {'J', {"..#", "..#", "..#", "#.#", ".#."}},
    {'K', {"#.#", "#.#", "##.", "#.#", "#.#"}}, {'L', {"#..", "#..", "#..", "#..", "###"}},
    {'M', {"#.#", "###", "###", "#.#", "#.#"}}, {'N', {"##.", "#.#", "#.#", "#.#", "#.#"}},
    {'O', {".#.", "#.#", "#.#", "#.#", ".#."}}, {'P', {"##.", "#.#", "##.", "#..", "#.."}},
    {'Q', {".#.", "#.#", "#.#", "##.", ".##"}}, {'R', {"##.", "#.#", "##.", "#.#", "#.#"}},
    {'S', {".##", "#..", ".#.", "..#", "##."}}, {'T', {"###", ".#.", ".#.", ".#.", ".#."}},
    {'U', {"#.#", "#.#", "#.#", "#.#", "###"}}, {'V', {"#.#", "#.#", "#.#", "#.#", ".#."}},
    {'W', {"#.#", "#.#", "###", "###", "#.#"}}, {'X', {"#.#", "#.#", ".#.", "#.#", "#.#"}},
    {'Y', {"#.#", "#.#", ".#.", ".#.", ".#."}}, {'Z', {"###", "..#", ".#.", "#..", "###"}},
    {'0', {"###", "#.#", "#.#", "#.#", "###"}}, {'1', {".#.", "##.", ".#.", ".#.", "###"}},
    {'2', {"##.", "..#", ".#.", "#..", "###"}}, {'3', {"##.", "..#", ".#.", "..#", "##."}},
    {'4', {"#.#", "#.#", "###", "..#", "..#"}}, {'5', {"###", "#..", "##.", "..#", "##."}},
    {'6', {".##", "#..", "###", "#.#", "###"}}, {'7', {"###", "..#", ".#.", ".#.", ".#."}},
    {'8', {"###", "#.#", "###", "#.#", "###"}}, {'9', {"###", "#.#", "###", "..#", "##."}},
    {'.', {"...", "...", "...", "...", ".#."}}, {':', {"...", ".#.", "...", ".#.", "..."}},
    {'-', {"...", "...", "###", "...", "..."}},
};

const Glyph* Find(char ch) {
  // toupper is undefined for negative values other than EOF, which a plain char above 127 can be.
  const char up = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  for (const Glyph& g : kGlyphs) {
    if (g.Ch == up) return &g;
  }
  return nullptr;
}

}  // namespace

// Drops the gap after the last character: three characters at scale 2 give 3 * 4 * 2 - 2 = 22.
// Empty text gives -scale.
int LabelWidth(std::string_view text, int scale) { return static_cast<int>(text.size()) * 4 * scale - scale; }

void DrawLabel(RgbaImage& image, int x, int y, std::string_view text, Rgb colour, int scale) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const Glyph* g = Find(text[i]);
    // The position comes from i, so a skipped character still leaves its blank cell.
    if (!g) continue;
    const int gx = x + static_cast<int>(i) * 4 * scale;
    for (int row = 0; row < 5; ++row) {
      for (int col = 0; col < 3; ++col) {
        if (g->Rows[static_cast<std::size_t>(row)][col] != '#') continue;
        for (int py = y + row * scale; py < y + (row + 1) * scale; ++py) {
          for (int px = gx + col * scale; px < gx + (col + 1) * scale; ++px) {
            // Tested per pixel before indexing, so a label partly outside the image keeps its
            // visible part.
            if (px < 0 || py < 0 || px >= image.Width || py >= image.Height) continue;
            std::uint8_t* p = &image.Pixels[static_cast<std::size_t>((py * image.Width + px) * 4)];
            p[0] = colour.R;
            p[1] = colour.G;
            p[2] = colour.B;
            // Overwrites with full opacity, no blending; '.' pixels leave the background
            // untouched.
            p[3] = 255;
          }
        }
      }
    }
  }
}

}  // namespace dk::tools
