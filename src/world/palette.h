// The names of the game's 256 colours. The palette it programs
// (BuildPalette, gfx/display.h) is seven ramps from dark to bright: six
// colours of 32 levels and a grey of 64. Texels, text, the HUD, the map and
// the view's shading all name their colours here.
#pragma once

#include <cstdint>

namespace dk {

// The first entry of each ramp.
inline constexpr std::uint8_t kRedRamp = 0;
inline constexpr std::uint8_t kGreenRamp = 32;
inline constexpr std::uint8_t kBlueRamp = 64;
inline constexpr std::uint8_t kYellowRamp = 96;
inline constexpr std::uint8_t kOrangeRamp = 128;
inline constexpr std::uint8_t kAzureRamp = 160;
inline constexpr std::uint8_t kGreyRamp = 192;

// The brightest entry of each colour ramp, and the two ends of the grey one.
inline constexpr std::uint8_t kRed = kRedRamp + 31;
inline constexpr std::uint8_t kGreen = kGreenRamp + 31;
inline constexpr std::uint8_t kBlue = kBlueRamp + 31;
inline constexpr std::uint8_t kYellow = kYellowRamp + 31;
inline constexpr std::uint8_t kOrange = kOrangeRamp + 31;
inline constexpr std::uint8_t kAzure = kAzureRamp + 31;
inline constexpr std::uint8_t kBlack = kGreyRamp;
inline constexpr std::uint8_t kWhite = kGreyRamp + 63;

// The texel that draws nothing: a sprite or a wall shows what lies behind it.
// On the screen the same entry is kWhite; no texture letter gives it.
inline constexpr std::uint8_t kTransparent = 255;

// The first entry of the ramp that holds `colour`: its top three bits, the
// two top eighths of the palette being the one grey ramp.
constexpr std::int32_t RampOf(std::uint8_t colour) {
  const std::int32_t base = colour & 224;
  return base == 224 ? kGreyRamp : base;
}

// The brightest level of a ramp: 63 in the grey one, 31 in the others.
constexpr std::int32_t TopLevelOf(std::int32_t ramp) { return ramp == kGreyRamp ? 63 : 31; }

}  // namespace dk
