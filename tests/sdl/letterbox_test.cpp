#include "platform/sdl/letterbox.h"

#include <gtest/gtest.h>

namespace dk {
namespace {

struct BoxCase {
  int W, H;
  bool Integer;
  ScreenRect Want;
};

TEST(Letterbox, FourThreeCentredWithBars) {
  const BoxCase cases[] = {
      {960, 720, false, {0, 0, 960, 720}},        // the default window, filled
      {1920, 1080, false, {240, 0, 1440, 1080}},  // wide: bars left and right
      {1280, 1024, false, {0, 32, 1280, 960}},    // 5:4: bars top and bottom
      {1600, 1200, false, {0, 0, 1600, 1200}},
      {1000, 500, false, {166, 0, 667, 500}},
      {320, 200, false, {26, 0, 267, 200}},  // smaller than the picture
      {1920, 1080, true, {320, 60, 1280, 960}},
      {960, 720, true, {0, 0, 960, 720}},
      {959, 720, true, {159, 120, 640, 480}},
      {2560, 1440, true, {320, 0, 1920, 1440}},
      {300, 200, true, {16, 0, 267, 200}},  // not even 320 x 240: the plain fit
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Letterbox(c.W, c.H, c.Integer), c.Want) << c.W << "x" << c.H << (c.Integer ? " integer" : "");
  }
}

}  // namespace
}  // namespace dk
