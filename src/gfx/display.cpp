/*
 * Builds and loads the palette, switches video modes and writes palette indices into a frame's
 * back buffer, which FlipBackBuffer then hands to the Display.
 */
#include "gfx/display.h"

#include <cassert>

namespace dk {

DacColours BuildPalette() {
  DacColours pal{};
  auto set = [&pal](int index, int r, int g, int b) {
    pal[static_cast<std::size_t>(index * 3 + 0)] = static_cast<std::uint8_t>(r);
    pal[static_cast<std::size_t>(index * 3 + 1)] = static_cast<std::uint8_t>(g);
    pal[static_cast<std::size_t>(index * 3 + 2)] = static_cast<std::uint8_t>(b);
  };
  // Colour levels are doubled to spread 32 steps over 0..63, so level 31 gives 62; orange and
  // azure take half as much green, 31 at that level.
  for (int l = 0; l < 32; ++l) {
    set(kRedRamp + l, 2 * l, 0, 0);
    set(kGreenRamp + l, 0, 2 * l, 0);
    set(kBlueRamp + l, 0, 0, 2 * l);
    set(kYellowRamp + l, 2 * l, 2 * l, 0);
    set(kOrangeRamp + l, 2 * l, l, 0);
    set(kAzureRamp + l, 0, l, 2 * l);
  }
  for (int l = 0; l < 64; ++l) set(kGreyRamp + l, l, l, l);
  return pal;
}

void SetGraphicsMode(Display& display) { display.SetVideoMode(kVideoModeGraphics); }

void SetTextMode(Display& display) { display.SetVideoMode(kVideoModeText); }

void SetPalette(Display& display) { display.SetDacColours(BuildPalette()); }

void FlipBackBuffer(const Frame& frame, Display& display) { display.ShowScreen(frame.BackBuffer.data()); }

void PutPixel(Frame& frame, std::int32_t x, std::int32_t y, std::uint8_t colour) {
  // Checked only in builds that keep asserts; without them, x = kScreenWidth on row 0 lands on the
  // first pixel of row 1.
  assert(x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight);
  frame.BackBuffer[static_cast<std::size_t>(y * kScreenWidth + x)] = colour;
}

void PutPixelClipped(Frame& frame, std::int32_t x, std::int32_t y, std::uint8_t colour) {
  if (x < 0 || x > 319 || y < 0 || y > 199) return;
  frame.BackBuffer[static_cast<std::size_t>(y * kScreenWidth + x)] = colour;
}

}  // namespace dk
