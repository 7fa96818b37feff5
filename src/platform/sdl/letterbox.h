// Where the 320 x 200 picture goes in a window: a VGA monitor showed mode
// 13h at 4:3, each pixel 1.2 times taller than wide, so the picture fills a
// 320 x 240 shape, as large as fits and centred, with black bars around it.
#pragma once

namespace dk {

struct ScreenRect {
  int X = 0, Y = 0, W = 0, H = 0;
  bool operator==(const ScreenRect&) const = default;
};

inline constexpr int kAspectWidth = 320;
inline constexpr int kAspectHeight = 240;

// `integer_scale`: the largest whole multiple of 320 x 240 that fits (or the
// plain fit when not even 320 x 240 fits).
ScreenRect Letterbox(int out_w, int out_h, bool integer_scale);

}  // namespace dk
