#include "platform/sdl/scale_picture.h"

#include <cstring>

#include "platform/platform.h"

namespace dk {

namespace {

// A row `k` times as wide: the count is a constant, so each game pixel's
// colour is written with k stores and no loop of its own. The default window,
// 960 wide, is three times the game's width.
template <int k>
void WidenRow(const std::uint8_t* src, const std::array<std::uint32_t, 256>& lut, std::uint32_t* out) {
  for (int x = 0; x < kScreenWidth; ++x) {
    const std::uint32_t colour = lut[src[x]];
    for (int j = 0; j < k; ++j) out[j] = colour;
    out += k;
  }
}

using WidenFn = void (*)(const std::uint8_t*, const std::array<std::uint32_t, 256>&, std::uint32_t*);

// The whole multiples a window is likely to be, up to a 2560 wide screen.
constexpr WidenFn kWiden[] = {nullptr,      WidenRow<1>, WidenRow<2>, WidenRow<3>, WidenRow<4>,
                              WidenRow<5>,  WidenRow<6>, WidenRow<7>, WidenRow<8>};
constexpr int kWholeMultiples = static_cast<int>(std::size(kWiden)) - 1;

}  // namespace

void PictureScaler::Scale(const std::uint8_t* picture, const std::array<std::uint32_t, 256>& lut,
                          std::uint8_t* out, std::ptrdiff_t pitch, int w, int h) {
  if (w <= 0 || h <= 0) return;
  const bool whole = w % kScreenWidth == 0 && w / kScreenWidth <= kWholeMultiples;
  if (!whole && width_ != w) {
    spans_.assign(kScreenWidth, 0);
    for (int x = 0; x < w; ++x) ++spans_[static_cast<std::size_t>((2 * x + 1) * kScreenWidth / (2 * w))];
    width_ = w;
  }
  // Each game row is widened once into a row of the scaler's own, which stays
  // in the cache, and copied into every window row that shows it: the
  // window's memory is written only by the copies, a cache line at a time.
  row_.resize(static_cast<std::size_t>(w));
  const std::size_t row_bytes = static_cast<std::size_t>(w) * 4;
  int widened = -1;
  for (int y = 0; y < h; ++y) {
    const int row = (2 * y + 1) * kScreenHeight / (2 * h);
    if (row != widened) {
      const std::uint8_t* src = picture + row * kScreenWidth;
      std::uint32_t* pixels = row_.data();
      if (whole) {
        kWiden[w / kScreenWidth](src, lut, pixels);
      } else {
        for (int x = 0; x < kScreenWidth; ++x) {
          const std::uint32_t colour = lut[src[x]];
          for (int k = spans_[static_cast<std::size_t>(x)]; k > 0; --k) *pixels++ = colour;
        }
      }
      widened = row;
    }
    std::memcpy(out + static_cast<std::ptrdiff_t>(y) * pitch, row_.data(), row_bytes);
  }
}

}  // namespace dk
