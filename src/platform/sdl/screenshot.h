// F12's screenshots: the picture on the screen as an indexed PNG with the
// game palette, at 1600 x 1200 (each pixel 5 x 6, the exact 4:3 shape) or
// at the raw 320 x 200, in the user's data folder.
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <vector>

#include "platform/platform.h"

namespace dk {

inline constexpr int kScreenshotWidth = 1600;
inline constexpr int kScreenshotHeight = 1200;

// $XDG_DATA_HOME/droskelm/screenshots, or ~/.local/share/droskelm/screenshots
// when XDG_DATA_HOME is unset, empty or not absolute (as the XDG rules say).
// Throws std::runtime_error when neither gives a folder. (On Windows F12's
// screenshots go to the user's Pictures\droskelm instead.)
std::filesystem::path ScreenshotFolder(const char* xdg_data_home, const char* home);

// droskelm-YYYYMMDD-HHMMSS.png in local time, with -2, -3 ... added when
// that name is taken.
std::filesystem::path FreeScreenshotName(const std::filesystem::path& folder, std::time_t when);

// The 320 x 200 picture blown up to 1600 x 1200, each pixel 5 wide, 6 tall.
std::vector<std::uint8_t> ScaleForScreenshot(const std::uint8_t* pixels);

// Makes the folder and writes the file; returns its path. Throws
// std::runtime_error naming the path on failure.
std::filesystem::path SaveScreenshot(const std::filesystem::path& folder, std::time_t when,
                                     const std::uint8_t* pixels, const DacColours& palette, bool raw);

// F12: saves the picture in the user's folder for screenshots now and says
// where, or says why not; the game goes on either way.
void TakeScreenshot(const std::uint8_t* pixels, const DacColours& palette, bool raw);

}  // namespace dk
