#include "gfx/hud.h"

#include <algorithm>
#include <array>
#include <string>

#include "gfx/font.h"

namespace dk {

namespace {

constexpr std::int32_t kSampleTicks = 18;
constexpr Real kTicksPerSecond = 18.2_r;
constexpr std::uint8_t kLabelColour = kGreyRamp + 38;
constexpr std::uint8_t kValueColour = kWhite;

// The character '0' + n as the game's byte arithmetic gives it: a value past
// 9 runs on into ':' and beyond, and only the low byte is kept.
char DigitChar(std::int32_t n) {
  return static_cast<char>(static_cast<std::uint8_t>(static_cast<std::uint32_t>('0') + static_cast<std::uint32_t>(n)));
}

}  // namespace

void ResetFps(World& world, Timer& timer) {
  world.FpsTick = timer.TickCount();
  world.FpsFrames = 0;
}

void UpdateFps(World& world, Timer& timer) {
  world.FpsFrames = world.FpsFrames + 1;
  const std::int32_t now = timer.TickCount();
  const std::int32_t elapsed = TicksSince(now, world.FpsTick);
  if (elapsed >= kSampleTicks) {
    // Kept as the game had it: the figure is three times the frames per second.
    world.FpsValue = Round(Real(world.FpsFrames) * kTicksPerSecond * 3_r / Real(elapsed));
    world.FpsTick = now;
    world.FpsFrames = 0;
  }
  DrawFps(world, world);
}

void DrawFps(const GameState& state, Frame& frame) {
  DrawText(frame, 5, 5, "FPS:", kLabelColour);
  const std::int32_t v = state.FpsValue;
  // A right-aligned field of four places without leading zeros; the
  // thousands place is not reduced modulo 10.
  if (v >= 1000) DrawChar(frame, 30, 5, DigitChar(v / 1000), kValueColour);
  if (v >= 100) DrawChar(frame, 36, 5, DigitChar(v / 100 % 10), kValueColour);
  if (v >= 10) DrawChar(frame, 42, 5, DigitChar(v / 10 % 10), kValueColour);
  if (v >= 0) DrawChar(frame, 48, 5, DigitChar(v % 10), kValueColour);
}

std::uint8_t HealthColour(std::int32_t health) {
  if (health >= 66 && health <= 100) return kGreen;
  if (health >= 33 && health <= 65) return kYellow;
  return kRed;
}

void DrawHurtFlash(const GameState& state, Frame& frame) {
  if (state.FlashShown) frame.BackBuffer.fill(kHurtFlashColour);
}

void DrawHud(const GameState& state, Frame& frame) {
  DrawText(frame, 250, 5, "HEALTH:", kLabelColour);
  DrawText(frame, 232, 11, "FIREBALLS:", kLabelColour);
  DrawText(frame, 244, 17, "BOTTLES:", kLabelColour);
  DrawText(frame, 295, 5, std::to_string(state.Health), HealthColour(state.Health));
  DrawText(frame, 295, 11, std::to_string(state.Ammo), kValueColour);
  DrawText(frame, 295, 17, std::to_string(state.BottlesLeft), kValueColour);
}

void DrawHudOutline(const GameState& state, Frame& mask, Frame& frame) {
  // The HUD drawn alone: no colour of it is 0, the red ramp's darkest.
  mask.BackBuffer.fill(0);
  DrawFps(state, mask);
  DrawHud(state, mask);
  const auto lit = [&mask](std::int32_t x, std::int32_t y) {
    return x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight &&
           mask.BackBuffer[static_cast<std::size_t>(y * kScreenWidth + x)] != 0;
  };
  // Only the rows beside a row with text can take an edge.
  std::array<bool, kScreenHeight + 2> text_in_row{};
  for (std::int32_t y = 0; y < kScreenHeight; ++y) {
    const auto* row = mask.BackBuffer.data() + y * kScreenWidth;
    text_in_row[static_cast<std::size_t>(y + 1)] = std::any_of(row, row + kScreenWidth, [](std::uint8_t c) { return c != 0; });
  }
  for (std::int32_t y = 0; y < kScreenHeight; ++y) {
    const auto near = static_cast<std::size_t>(y + 1);
    if (!text_in_row[near - 1] && !text_in_row[near] && !text_in_row[near + 1]) continue;
    for (std::int32_t x = 0; x < kScreenWidth; ++x) {
      if (lit(x, y)) continue;
      const bool beside = lit(x - 1, y - 1) || lit(x, y - 1) || lit(x + 1, y - 1) || lit(x - 1, y) || lit(x + 1, y) ||
                          lit(x - 1, y + 1) || lit(x, y + 1) || lit(x + 1, y + 1);
      if (beside) frame.BackBuffer[static_cast<std::size_t>(y * kScreenWidth + x)] = kHudOutlineColour;
    }
  }
}

}  // namespace dk
