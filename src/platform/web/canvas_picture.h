// The 320 x 200 picture in the page's canvas: palette indices turned into
// RGBA through the palette (6-bit components expanded exactly to 8 bits) and
// put into the canvas found by its CSS selector.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace dk {

class CanvasPicture {
 public:
  explicit CanvasPicture(std::string selector);

  void SetPalette(const DacColours& colours);
  // 320 x 200 palette indices, rows top to bottom.
  void Put(const std::uint8_t* pixels);
  // All black, whatever the palette.
  void Blank();

 private:
  static constexpr int kWidth = 320;
  static constexpr int kHeight = 200;

  std::string selector_;
  std::array<std::array<std::uint8_t, 4>, 256> lut_{};
  std::array<std::uint8_t, kWidth * kHeight * 4> rgba_{};
};

}  // namespace dk
