/*
 * Finds the largest centred 4:3 rectangle in an output area, trying a whole multiple first when
 * asked and otherwise fitting one side exactly.
 */
#include "platform/sdl/letterbox.h"

#include <algorithm>
#include <cstdint>

namespace dk {

ScreenRect Letterbox(int out_w, int out_h, bool integer_scale) {
  out_w = std::max(out_w, 1);
  out_h = std::max(out_h, 1);
  if (integer_scale) {
    const int n = std::min(out_w / kAspectWidth, out_h / kAspectHeight);
    if (n >= 1) {
      const int w = kAspectWidth * n, h = kAspectHeight * n;
      return {(out_w - w) / 2, (out_h - h) / 2, w, h};
    }
  }
  // 64-bit products cannot overflow here, and adding half the divisor rounds to nearest: 1000 x
  // 600 gives w = 800, X = 100.
  const std::int64_t w64 = out_w, h64 = out_h;
  if (w64 * kAspectHeight > h64 * kAspectWidth) {
    // Wider than 4:3: bars left and right.
    const int w = std::max(1, static_cast<int>((h64 * kAspectWidth + kAspectHeight / 2) / kAspectHeight));
    return {(out_w - w) / 2, 0, w, out_h};
  }
  const int h = std::max(1, static_cast<int>((w64 * kAspectHeight + kAspectWidth / 2) / kAspectWidth));
  return {0, (out_h - h) / 2, out_w, h};
}

}  // namespace dk
