// The platform a player uses: an SDL2 window with the 320 x 200 picture at
// 4:3, a captured mouse, the BIOS timer rate from a monotonic clock, and a
// BIOS-like keyboard buffer.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/pc/key_bindings.h"
#include "platform/pc/smooth_pictures.h"
#include "platform/platform.h"

namespace dk {

struct SdlOptions {
  bool Fullscreen = false;        // desktop fullscreen, never a mode change
  int Scale = 0;                  // window size as a multiple of 320 x 240; 0: default
  bool IntegerScale = false;      // only whole multiples inside the window
  double MouseSensitivity = 1.0;  // mouse units per pixel of motion
  bool RawScreenshots = false;    // F12 saves 320 x 200 instead of 1600 x 1200
  std::string WindowTitle = "droskelm";
  int PassesPerSecond = 0;        // the frame pace (platform/pace.h); 0: none
  bool KeysByLayout = false;      // keys act by the layout's characters, not by position
  bool PcRepeat = false;          // the PC keyboard's repeat, not the steady walking keys
  KeyBindings Bindings;
  double PadSensitivity = 1.0;    // a game controller's turning speed
  bool PadInvert = false;         // its right stick turns the other way
  double PadDeadZone = 0.25;      // deflections below this share count as none
  bool Smooth = false;            // pictures between the passes at the display's rate
  std::optional<bool> Vsync;      // wait for the display's refresh; unset: with Smooth
  // With Smooth, what draws the pictures between passes (not owned; it
  // outlives the platform).
  PicturesBetweenPasses* Pictures = nullptr;
  // Where the window writes a line for every picture it shows that differs
  // from the one before, the microseconds since it began (for the window's
  // tests), written whole when the window closes for good; none: empty.
  std::filesystem::path PresentLog;
};

// Makes the platform; the window opens when the game sets the graphics mode.
std::unique_ptr<Platform> MakeSdlPlatform(const SdlOptions& options);

}  // namespace dk
