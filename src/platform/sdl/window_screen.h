// The window and what it shows: the game's last picture through its palette,
// letterboxed at 4:3, drawn by an SDL renderer or, where SDL would draw with
// the processor anyway, scaled straight into the window's own surface.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/sdl/letterbox.h"
#include "platform/sdl/scale_picture.h"

namespace dk {

struct WindowLook {
  bool Fullscreen = false;    // desktop fullscreen, never a mode change
  int Scale = 0;              // window size as a multiple of 320 x 240; 0: as large as fits, up to 3
  bool IntegerScale = false;  // only whole multiples inside the window
  std::string Title = "droskelm";
};

class WindowScreen {
 public:
  explicit WindowScreen(WindowLook look);
  ~WindowScreen();
  WindowScreen(const WindowScreen&) = delete;
  WindowScreen& operator=(const WindowScreen&) = delete;

  // Opens the window, starting SDL's video the first time; the picture is
  // black, as after a mode switch.
  void Open();
  void Close();
  bool IsOpen() const { return window_ != nullptr; }
  // True once SDL's video runs: from then on there are events to handle.
  bool VideoStarted() const { return video_; }
  bool HasInputFocus() const;

  void SetPalette(const DacColours& colours);
  // Takes a new picture (kScreenBytes palette indices) and shows it; true
  // when it differs from the one shown before.
  bool Show(const std::uint8_t* pixels);
  // Presents wait for the display's refresh, where the renderer can.
  void SetVsync(bool on);
  // The display's refresh rate under the window; 60 where it reports none.
  int RefreshRate() const;
  // Shows the last picture again, and the bars around it: the window was
  // opened, uncovered or resized.
  void Present() { Draw(true); }
  // The renderer lost its textures: makes them again and shows the picture.
  void ResetTextures();
  void ToggleFullscreen();
  // Shows "PAUSED" over the picture, or the picture alone.
  void SetPaused(bool paused);

  const std::uint8_t* Pixels() const { return screen_.data(); }
  const DacColours& Palette() const { return palette_; }

 private:
  void BuildLut();
  // What the window shows: the picture, or the picture with the sign.
  const std::uint8_t* OnScreen() const { return paused_ ? paused_picture_.data() : screen_.data(); }
  void CreateWindowAndRenderer(int scale);
  void MakeTexture();
  Uint32 TextureFormat() const;
  void Draw(bool whole_window);
  void PresentInSurface(bool whole_window);
  void PresentThroughBlit(SDL_Surface* surface, const ScreenRect& r);

  WindowLook look_;
  bool video_ = false;
  bool fullscreen_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  Uint32 texture_format_ = SDL_PIXELFORMAT_ARGB8888;  // of the texture, or of the window's surface
  PictureScaler scaler_;                              // for the window's surface
  // The window's surface as last painted whole, bars and all, and its size:
  // until it changes, a new picture fills only its own rectangle, and of that
  // only the rows whose game rows differ from shown_.
  const SDL_Surface* painted_ = nullptr;
  int painted_w_ = 0, painted_h_ = 0;
  bool shown_valid_ = false;  // the surface shows shown_ through the palette as it is
  std::array<std::uint8_t, kScreenBytes> shown_{};
  std::vector<SDL_Rect> rects_;  // the parts of the window sent to the display
  DacColours palette_{};
  std::array<Uint32, 256> lut_{};
  std::array<std::uint8_t, kScreenBytes> screen_{};
  bool paused_ = false;
  std::array<std::uint8_t, kScreenBytes> paused_picture_{};  // the picture with the sign
};

}  // namespace dk
