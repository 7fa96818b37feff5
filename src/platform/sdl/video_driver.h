// Choosing SDL's video driver and renderer for the window: only the drivers
// that show a picture are tried, and OpenGL drawn by the processor gives way
// to SDL's own software path.
#pragma once

#include <SDL.h>

#include <stdexcept>
#include <string>

namespace dk {

// The error of a machine with no display to open the window on, pointing to
// the ways of running without one.
std::runtime_error NoDisplay(const std::string& why);

// Starts SDL's video, with the game's hints. A driver the player names with
// SDL_VIDEODRIVER is taken as it is; otherwise only those that show the
// picture are tried. Throws NoDisplay when none answers.
void StartVideo();

// True when SDL's first choice of renderer is OpenGL without a graphics
// card behind it (Mesa's llvmpipe, softpipe or swrast, as under Xvfb).
// Asked of a hidden window, so the player's window opens only once.
bool OpenGlIsSoftware();

}  // namespace dk
