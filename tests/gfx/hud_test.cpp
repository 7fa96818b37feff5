#include "gfx/hud.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "gfx/font.h"
#include "platform/headless/headless_platform.h"
#include "support/golden.h"

namespace dk {
namespace {

constexpr std::uint8_t kBackground = 7;

std::uint8_t Pixel(const World& w, int x, int y) {
  return w.BackBuffer[static_cast<std::size_t>(y * kScreenWidth + x)];
}

// True when the window x0..x1, y0..y1 of both pictures is the same.
bool SameWindow(const World& a, const World& b, int x0, int x1, int y0, int y1) {
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      if (Pixel(a, x, y) != Pixel(b, x, y)) return false;
    }
  }
  return true;
}

struct FpsCase {
  std::int32_t FramesBefore;  // frames already counted in the sample
  std::int32_t ElapsedTicks;  // ticks since the sample began
  // Includes the frame being counted by the call: 49 before makes 50, and 50 x 18.2 x 3 / 18 =
  // 151.67, shown as 152.
  std::int32_t Value;         // the figure after this frame
  // What the four places at x = 30, 36, 42 and 48 show (' ' for nothing).
  const char* Places;
};

class FpsTest : public ::testing::TestWithParam<FpsCase> {};

TEST_P(FpsTest, SampleValueAndDigitPlaces) {
  const FpsCase& c = GetParam();
  auto w = std::make_unique<World>();
  HeadlessPlatform platform;
  // Puts the clock far enough on that taking away up to 182 ticks still leaves a positive start.
  // It must be set before FpsTick is derived from it.
  platform.SetElapsedMs(1000000);
  w->BackBuffer.fill(kBackground);
  w->FpsTick = platform.TickCount() - c.ElapsedTicks;
  w->FpsFrames = c.FramesBefore;
  UpdateFps(*w, platform);
  EXPECT_EQ(w->FpsValue, c.Value);
  EXPECT_EQ(w->FpsFrames, 0);
  EXPECT_EQ(w->FpsTick, platform.TickCount());

  // The same line drawn by hand from the listed places.
  auto expected = std::make_unique<World>();
  expected->BackBuffer.fill(kBackground);
  DrawText(*expected, 5, 5, "FPS:", 230);
  // Each place holds the character '0' plus its digit. The thousands are not reduced to one digit,
  // so 10010 gives '0' + 10, which is ':', and 12133 gives '0' + 12, which is '<' and draws
  // nothing.
  for (int k = 0; k < 4; ++k) DrawChar(*expected, 30 + 6 * k, 5, c.Places[k], 255);
  EXPECT_TRUE(SameWindow(*w, *expected, 0, 60, 0, 15)) << "value " << c.Value;
  for (int y = 15; y < kScreenHeight; ++y) ASSERT_EQ(Pixel(*w, 10, y), kBackground);
}

// The figure is three times the frames per second: frames x 18.2 x 3 / ticks.
INSTANTIATE_TEST_SUITE_P(Hud, FpsTest,
                         ::testing::Values(FpsCase{49, 18, 152, " 152"},    // 151.67
                                           FpsCase{9, 78, 7, "   7"},       // 546 / 78
                                           FpsCase{0, 182, 0, "   0"},      // one frame over a long title wait
                                           FpsCase{0, 18, 3, "   3"},       // 3.03
                                           FpsCase{999, 18, 3033, "3033"},  // 3033.3
                                           FpsCase{3299, 18, 10010, ":010"},   // the thousands place runs past 9
                                           FpsCase{3999, 18, 12133, "<133"}));  // '<' is not in the font

TEST(Hud, SampleStaysOpenUnder18Ticks) {
  auto w = std::make_unique<World>();
  HeadlessPlatform platform;
  platform.SetElapsedMs(500000);
  // One tick short of the 18 that close a sample: the frame is counted, while the old value and
  // start time stay.
  const std::int32_t start = platform.TickCount() - 17;
  w->FpsTick = start;
  w->FpsFrames = 40;
  w->FpsValue = 123;
  UpdateFps(*w, platform);
  EXPECT_EQ(w->FpsValue, 123);
  EXPECT_EQ(w->FpsFrames, 41);
  EXPECT_EQ(w->FpsTick, start);
}

TEST(Hud, ResetStartsTheSampleNow) {
  auto w = std::make_unique<World>();
  HeadlessPlatform platform;
  platform.SetElapsedMs(2000);
  w->FpsFrames = 9;
  ResetFps(*w, platform);
  EXPECT_EQ(w->FpsTick, 36);  // 2000 ms at 18.2065 ticks a second
  EXPECT_EQ(w->FpsFrames, 0);
}

TEST(Hud, HurtFlashCoversThePictureOnlyWhenSet) {
  auto w = std::make_unique<World>();
  w->BackBuffer.fill(7);
  DrawHurtFlash(*w, *w);
  EXPECT_TRUE(std::all_of(w->BackBuffer.begin(), w->BackBuffer.end(), [](auto v) { return v == 7; }));
  w->FlashShown = true;
  DrawHurtFlash(*w, *w);
  EXPECT_TRUE(std::all_of(w->BackBuffer.begin(), w->BackBuffer.end(), [](auto v) { return v == 25; }));
}

TEST(Hud, HealthColourByValue) {
  const struct {
    std::int32_t Health;
    std::uint8_t Colour;
  } cases[] = {{100, 63}, {66, 63}, {65, 127}, {33, 127}, {32, 31}, {1, 31}, {0, 31}};
  for (const auto& c : cases) {
    auto w = std::make_unique<World>();
    w->BackBuffer.fill(kBackground);
    w->Health = c.Health;
    DrawHud(*w, *w);
    int lit = 0;
    for (int y = 5; y <= 9; ++y) {
      for (int x = 295; x < kScreenWidth; ++x) {
        const std::uint8_t p = Pixel(*w, x, y);
        if (p == kBackground) continue;
        ++lit;
        ASSERT_EQ(p, c.Colour) << "health " << c.Health << " at (" << x << ", " << y << ")";
      }
    }
    EXPECT_GT(lit, 0) << "health " << c.Health;
  }
}

TEST(Hud, LabelsAndValuesInTheirPlaces) {
  auto w = std::make_unique<World>();
  w->BackBuffer.fill(kBackground);
  w->Health = 100;
  w->Ammo = 15;
  w->BottlesLeft = 7;
  DrawHud(*w, *w);
  auto expected = std::make_unique<World>();
  expected->BackBuffer.fill(kBackground);
  DrawText(*expected, 250, 5, "HEALTH:", 230);
  DrawText(*expected, 232, 11, "FIREBALLS:", 230);
  DrawText(*expected, 244, 17, "BOTTLES:", 230);
  DrawText(*expected, 295, 5, "100", 63);
  DrawText(*expected, 295, 11, "15", 255);
  DrawText(*expected, 295, 17, "7", 255);
  EXPECT_EQ(w->BackBuffer, expected->BackBuffer);
}

TEST(Hud, GoldenPicture) {
  auto w = std::make_unique<World>();
  HeadlessPlatform platform;
  // A grey ramp behind the text, so that the unlit cells show through.
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      w->BackBuffer[static_cast<std::size_t>(y * kScreenWidth + x)] = static_cast<std::uint8_t>(192 + (x + y) % 24);
    }
  }
  w->Health = 45;
  w->Ammo = 5;
  w->BottlesLeft = 30;
  platform.SetElapsedMs(10000);
  w->FpsTick = platform.TickCount() - 18;
  w->FpsFrames = 40;  // 41 frames in 18 ticks: 124
  UpdateFps(*w, platform);
  DrawHud(*w, *w);
  EXPECT_EQ(w->FpsValue, 124);
  golden::ExpectMatches("play", "hud", w->BackBuffer.data());
}

// --hud outlined: every pixel beside a lit one of the HUD and not lit itself
// takes the dark edge; the HUD's own pixels and everything farther away stay.
TEST(HudOutline, EdgesEveryLitPixelOfTheHudAndNothingElse) {
  struct Case {
    std::int32_t Health, Ammo, Bottles, Fps;
  };
  const Case cases[] = {{100, 5, 30, 90}, {45, 15, 7, 1234}, {3, 0, 0, 0}, {0, 12, 100, 10010}};
  for (const Case& c : cases) {
    auto w = std::make_unique<World>();
    w->Health = c.Health;
    w->Ammo = c.Ammo;
    w->BottlesLeft = c.Bottles;
    w->FpsValue = c.Fps;
    // Under the HUD every colour, the outline's too.
    for (std::int32_t i = 0; i < kScreenBytes; ++i) w->BackBuffer[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i % 253);
    DrawFps(*w, *w);
    DrawHud(*w, *w);
    const auto plain = w->BackBuffer;
    // Which pixels the HUD lights, told by drawing it on two grounds.
    auto alone = std::make_unique<World>();
    std::array<bool, kScreenBytes> lit{};
    for (const std::uint8_t ground : {std::uint8_t{1}, std::uint8_t{2}}) {
      alone->BackBuffer.fill(ground);
      DrawFps(*w, *alone);
      DrawHud(*w, *alone);
      for (std::size_t i = 0; i < lit.size(); ++i) lit[i] = lit[i] || alone->BackBuffer[i] != ground;
    }
    auto mask = std::make_unique<World>();
    DrawHudOutline(*w, *mask, *w);
    int edges = 0;
    for (int y = 0; y < kScreenHeight; ++y) {
      for (int x = 0; x < kScreenWidth; ++x) {
        const auto i = static_cast<std::size_t>(y * kScreenWidth + x);
        bool beside = false;
        for (int dy = -1; dy <= 1; ++dy) {
          for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx, ny = y + dy;
            if (nx >= 0 && nx < kScreenWidth && ny >= 0 && ny < kScreenHeight) {
              beside = beside || lit[static_cast<std::size_t>(ny * kScreenWidth + nx)];
            }
          }
        }
        if (!lit[i] && beside) {
          ++edges;
          ASSERT_EQ(w->BackBuffer[i], kHudOutlineColour) << x << ", " << y << " health " << c.Health;
        } else {
          ASSERT_EQ(w->BackBuffer[i], plain[i]) << x << ", " << y << " health " << c.Health;
        }
      }
    }
    EXPECT_GT(edges, 400) << "health " << c.Health;
  }
}

}  // namespace
}  // namespace dk
