#include "platform/sdl/window_screen.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "platform/pc/paused_sign.h"
#include "platform/sdl/video_driver.h"

namespace dk {

namespace {

constexpr int kDefaultScale = 3;  // 960 x 720

// The black bars around the picture at `r` in a w x h window.
std::array<SDL_Rect, 4> Bars(int w, int h, const ScreenRect& r) {
  return {{{0, 0, w, r.Y}, {0, r.Y + r.H, w, h - r.Y - r.H}, {0, r.Y, r.X, r.H}, {r.X + r.W, r.Y, w - r.X - r.W, r.H}}};
}

void FillBars(SDL_Surface* surface, const ScreenRect& r) {
  const Uint32 black = SDL_MapRGB(surface->format, 0, 0, 0);
  for (const SDL_Rect& bar : Bars(surface->w, surface->h, r)) {
    if (bar.w > 0 && bar.h > 0) SDL_FillRect(surface, &bar, black);
  }
}

}  // namespace

WindowScreen::WindowScreen(WindowLook look) : look_(std::move(look)) { BuildLut(); }

WindowScreen::~WindowScreen() {
  Close();
  if (video_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  SDL_Quit();
}

bool WindowScreen::HasInputFocus() const {
  return window_ != nullptr && (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

// The palette as pixels of the texture's format.
void WindowScreen::BuildLut() {
  SDL_PixelFormat* format = SDL_AllocFormat(texture_format_);
  for (std::size_t i = 0; i < 256; ++i) {
    const Uint8 r = Expand6To8(palette_[i * 3]);
    const Uint8 g = Expand6To8(palette_[i * 3 + 1]);
    const Uint8 b = Expand6To8(palette_[i * 3 + 2]);
    lut_[i] = format != nullptr ? SDL_MapRGBA(format, r, g, b, 255)
                                : 0xFF000000u | (Uint32{r} << 16) | (Uint32{g} << 8) | Uint32{b};
  }
  if (format != nullptr) SDL_FreeFormat(format);
}

void WindowScreen::Open() {
  screen_.fill(0);  // a mode switch clears the screen
  if (window_ != nullptr) {
    Present();
    return;
  }
  if (!video_) {
    StartVideo();
    video_ = true;
  }
  int scale = look_.Scale;
  if (scale <= 0) {
    // The default size, made smaller when the desktop has no room for it.
    scale = kDefaultScale;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
      while (scale > 1 && (kAspectWidth * scale > usable.w || kAspectHeight * scale > usable.h)) --scale;
    }
  }
  if (SDL_GetHint(SDL_HINT_RENDER_DRIVER) == nullptr && OpenGlIsSoftware()) {
    // OpenGL drawn by the processor costs a dozen threads and far more
    // time than SDL's own software path: take that instead.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  }
  CreateWindowAndRenderer(scale);
  MakeTexture();
  Present();
}

void WindowScreen::CreateWindowAndRenderer(int scale) {
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (look_.Fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow(look_.Title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             kAspectWidth * scale, kAspectHeight * scale, flags);
  if (window_ == nullptr) throw std::runtime_error(std::string("cannot open the window: ") + SDL_GetError());
  fullscreen_ = look_.Fullscreen;
  SDL_SetWindowMinimumSize(window_, kAspectWidth, kAspectHeight);
  // Where SDL would draw with the processor anyway, the picture is scaled
  // straight into the window's own surface: SDL's software renderer would
  // stretch it there pixel by pixel.
  const char* driver = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  if (driver == nullptr || std::strcmp(driver, "software") != 0) renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (renderer_ == nullptr && SDL_GetWindowSurface(window_) == nullptr) {
    const std::string why = SDL_GetError();
    Close();
    throw std::runtime_error("cannot draw in the window: " + why);
  }
}

void WindowScreen::MakeTexture() {
  if (renderer_ == nullptr) return;  // drawing into the window's surface
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  texture_format_ = TextureFormat();
  texture_ = SDL_CreateTexture(renderer_, texture_format_, SDL_TEXTUREACCESS_STREAMING, kScreenWidth, kScreenHeight);
  if (texture_ == nullptr) {
    const std::string why = SDL_GetError();
    Close();
    throw std::runtime_error("cannot draw in the window: " + why);
  }
  BuildLut();
}

// The window's own format where it has 32-bit pixels and the renderer takes
// textures in it: then the stretch to the window converts nothing.
// Otherwise 32-bit ARGB.
Uint32 WindowScreen::TextureFormat() const {
  const Uint32 window_format = SDL_GetWindowPixelFormat(window_);
  SDL_RendererInfo info;
  if (window_format != SDL_PIXELFORMAT_UNKNOWN && !SDL_ISPIXELFORMAT_FOURCC(window_format) &&
      !SDL_ISPIXELFORMAT_INDEXED(window_format) && SDL_BYTESPERPIXEL(window_format) == 4 &&
      SDL_GetRendererInfo(renderer_, &info) == 0) {
    for (Uint32 i = 0; i < info.num_texture_formats; ++i) {
      if (info.texture_formats[i] == window_format) return window_format;
    }
  }
  return SDL_PIXELFORMAT_ARGB8888;
}

void WindowScreen::Close() {
  painted_ = nullptr;
  shown_valid_ = false;
  if (window_ == nullptr) return;
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  SDL_DestroyWindow(window_);
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
}

void WindowScreen::SetPalette(const DacColours& colours) {
  palette_ = colours;
  BuildLut();
  shown_valid_ = false;
}

bool WindowScreen::Show(const std::uint8_t* pixels) {
  const bool changed = !std::equal(pixels, pixels + screen_.size(), screen_.begin());
  std::copy(pixels, pixels + screen_.size(), screen_.begin());
  Draw(false);
  return changed;
}

void WindowScreen::SetVsync(bool on) {
  if (renderer_ != nullptr) SDL_RenderSetVSync(renderer_, on ? 1 : 0);
}

int WindowScreen::RefreshRate() const {
  constexpr int kUnreported = 60;
  if (window_ == nullptr) return kUnreported;
  SDL_DisplayMode mode;
  const int display = SDL_GetWindowDisplayIndex(window_);
  if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0 || mode.refresh_rate <= 0) return kUnreported;
  return mode.refresh_rate;
}

void WindowScreen::SetPaused(bool paused) {
  paused_ = paused;
  if (paused) paused_picture_ = WithPausedSign(screen_.data(), palette_);
  Present();
}

void WindowScreen::ResetTextures() {
  MakeTexture();
  Present();
}

void WindowScreen::ToggleFullscreen() {
  if (window_ == nullptr) return;
  const bool want = !fullscreen_;
  if (SDL_SetWindowFullscreen(window_, want ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) fullscreen_ = want;
  Present();
}

// Shows the picture in screen_: with a renderer, the palette lookup into the
// texture, then the texture stretched to the letterbox and the bars drawn
// round it, every time; in the window's surface, the bars only with
// `whole_window` or when the surface is new.
void WindowScreen::Draw(bool whole_window) {
  if (window_ == nullptr) return;
  if (renderer_ == nullptr) {
    PresentInSurface(whole_window);
    return;
  }
  void* raw = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture_, nullptr, &raw, &pitch) == 0) {
    auto* bytes = static_cast<std::uint8_t*>(raw);
    for (int y = 0; y < kScreenHeight; ++y) {
      auto* row = reinterpret_cast<Uint32*>(bytes + static_cast<std::ptrdiff_t>(y) * pitch);
      const std::uint8_t* src = OnScreen() + y * kScreenWidth;
      for (int x = 0; x < kScreenWidth; ++x) row[x] = lut_[src[x]];
    }
    SDL_UnlockTexture(texture_);
  }
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  const ScreenRect r = Letterbox(w, h, look_.IntegerScale);
  const SDL_Rect dst{r.X, r.Y, r.W, r.H};
  // Black bars where the picture leaves room; nothing under the picture,
  // which covers what it covers anyway.
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  for (const SDL_Rect& bar : Bars(w, h, r)) {
    if (bar.w > 0 && bar.h > 0) SDL_RenderFillRect(renderer_, &bar);
  }
  SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
  SDL_RenderPresent(renderer_);
}

// The picture scaled into the window's surface, nearest neighbour: each
// window pixel shows the game pixel under its centre. The bars are painted
// when the whole window is due or the surface is another than the one last
// painted (SDL makes a new one when the window's size changes). Otherwise
// they are still there, and so is the last picture: only the rows of the
// game rows that changed are written and sent to the display, none when the
// picture is the same (walking, the player steps with each key the
// keyboard's repeat gives, 10.9 a second: at 30 passes a second most
// pictures of a walk along an empty corridor repeat the one before).
void WindowScreen::PresentInSurface(bool whole_window) {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr) return;
  const ScreenRect r = Letterbox(surface->w, surface->h, look_.IntegerScale);
  if (surface->format->BytesPerPixel != 4) {
    PresentThroughBlit(surface, r);
    return;
  }
  bool whole = whole_window || surface != painted_ || surface->w != painted_w_ || surface->h != painted_h_;
  if (surface->format->format != texture_format_) {
    texture_format_ = surface->format->format;
    BuildLut();
    whole = true;  // the colours are new
  }
  if (whole) FillBars(surface, r);
  if (SDL_LockSurface(surface) != 0) return;
  auto* base = static_cast<std::uint8_t*>(surface->pixels) + static_cast<std::ptrdiff_t>(r.Y) * surface->pitch +
               static_cast<std::ptrdiff_t>(r.X) * 4;
  const std::uint8_t* picture = OnScreen();
  scaler_.Scale(picture, lut_, base, surface->pitch, r.W, r.H, whole || !shown_valid_ ? nullptr : shown_.data());
  SDL_UnlockSurface(surface);
  std::copy(picture, picture + kScreenBytes, shown_.begin());
  shown_valid_ = true;
  if (whole) {
    SDL_UpdateWindowSurface(window_);
    painted_ = surface;
    painted_w_ = surface->w;
    painted_h_ = surface->h;
    return;
  }
  rects_.clear();
  for (const BlockRows& rows : scaler_.Written()) rects_.push_back({r.X, r.Y + rows.Top, r.W, rows.Count});
  if (!rects_.empty()) SDL_UpdateWindowSurfaceRects(window_, rects_.data(), static_cast<int>(rects_.size()));
}

// For a window whose pixels are not 32-bit: SDL converts and scales.
void WindowScreen::PresentThroughBlit(SDL_Surface* surface, const ScreenRect& r) {
  SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, kScreenWidth, kScreenHeight, 32, SDL_PIXELFORMAT_ARGB8888);
  if (picture == nullptr) return;
  if (texture_format_ != SDL_PIXELFORMAT_ARGB8888) {
    texture_format_ = SDL_PIXELFORMAT_ARGB8888;
    BuildLut();
  }
  for (int y = 0; y < kScreenHeight; ++y) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<std::uint8_t*>(picture->pixels) + y * picture->pitch);
    for (int x = 0; x < kScreenWidth; ++x) row[x] = lut_[OnScreen()[y * kScreenWidth + x]];
  }
  FillBars(surface, r);
  SDL_Rect dst{r.X, r.Y, r.W, r.H};
  SDL_BlitScaled(picture, nullptr, surface, &dst);
  SDL_FreeSurface(picture);
  SDL_UpdateWindowSurface(window_);
}

}  // namespace dk
