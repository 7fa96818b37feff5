#include "platform/sdl/sdl_platform.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iostream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/key_buffer.h"
#include "platform/pace.h"
#include "platform/pc/bios_clock.h"
#include "platform/pc/typematic.h"
#include "platform/pc/virtual_mouse.h"
#include "platform/sdl/bios_keys.h"
#include "platform/sdl/letterbox.h"
#include "platform/sdl/lost_display.h"
#include "platform/sdl/scale_picture.h"
#include "platform/sdl/screenshot.h"

namespace dk {

namespace {

constexpr int kDefaultScale = 3;  // 960 x 720
// The BIOS buffer held 15 keystrokes; here a key without a character takes
// two of the 16 places.
constexpr std::size_t kKeyBufferSize = 16;
// The title screen asks for a key in a tight loop. After this many empty
// polls in a row without a picture or a wait in between, each further poll
// first sleeps kNapMs (less when a key repeat falls due sooner), so waiting
// costs next to no CPU and a key still counts within a few milliseconds.
constexpr int kPollsBeforeNap = 8;
constexpr int kNapMs = 4;

using Clock = std::chrono::steady_clock;

std::runtime_error NoDisplay(const std::string& why) {
  return std::runtime_error("no display to open the window on (" + why +
                            "); use --headless to run without a window, or --timedemo FILE to replay a demo");
}

// SDL's video drivers that can show a picture, in SDL's order, as a list for
// SDL_VIDEODRIVER. Left out: those that draw into memory only (offscreen, its
// last resort when no display answers, with which the game would run unseen
// for ever; dummy; evdev), and Wayland where it cannot connect for want of a
// runtime folder (its library would only print a complaint).
std::vector<std::string> VisibleVideoDrivers() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const bool wayland_can_connect = (runtime != nullptr && *runtime != '\0') || (wayland != nullptr && *wayland == '/');
  std::vector<std::string> names;
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
    const std::string name = SDL_GetVideoDriver(i);
    if (name == "offscreen" || name == "dummy" || name == "evdev") continue;
    if (name == "wayland" && !wayland_can_connect) continue;
    names.push_back(name);
  }
  return names;
}

std::string Join(const std::vector<std::string>& names, const char* between) {
  std::string list;
  for (const auto& name : names) list += (list.empty() ? "" : between) + name;
  return list;
}

class SdlPlatform final : public Platform {
 public:
  explicit SdlPlatform(SdlOptions options)
      : options_(std::move(options)),
        start_(Clock::now()),
        clock_(LocalTimeOfDayMs(std::chrono::system_clock::now())),
        pace_(options_.PassesPerSecond),
        keys_(kKeyBufferSize),
        mouse_(options_.MouseSensitivity) {
    screen_.fill(0);
    BuildLut();
  }
  ~SdlPlatform() override {
    CloseWindow();
    if (video_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
  }
  SdlPlatform(const SdlPlatform&) = delete;
  SdlPlatform& operator=(const SdlPlatform&) = delete;

  std::int32_t TickCount() override { return clock_.Ticks(ElapsedUs()); }

  void DelayMs(std::int32_t ms) override {
    idle_polls_ = 0;
    // Sleeps, never spins: with a pace, a pass delay lasts to the pass's deadline.
    const std::int64_t us = pace_.SleepUs(ElapsedUs(), ms);
    if (us > 0) std::this_thread::sleep_for(std::chrono::microseconds(us));
    Pump();
  }

  bool KeyAvailable() override {
    Pump();
    if (keys_.Available()) {
      idle_polls_ = 0;
      return true;
    }
    if (++idle_polls_ > kPollsBeforeNap) Nap(kNapMs);
    return keys_.Available();
  }

  std::uint8_t ReadKeyChar() override {
    // Waits like the BIOS when nothing is there (the game never lets it).
    while (!keys_.Available()) {
      if (window_ == nullptr) return 0;
      Nap(kNapMs);
    }
    return keys_.Read();
  }

  std::int32_t ReadMouseButtons() override {
    Pump();
    if (window_ == nullptr || !focused_) return 0;
    const Uint32 state = SDL_GetMouseState(nullptr, nullptr);
    ignored_buttons_ &= state;  // a button released is no longer ignored
    const Uint32 held = state & ~ignored_buttons_;
    std::int32_t mask = 0;
    if (held & SDL_BUTTON_LMASK) mask |= 1;
    if (held & SDL_BUTTON_RMASK) mask |= 2;
    if (held & SDL_BUTTON_MMASK) mask |= 4;
    return mask;
  }

  std::int32_t ReadMouseX() override {
    Pump();
    return mouse_.X();
  }
  void SetMousePosition(std::int32_t x, std::int32_t) override { mouse_.SetPosition(x); }
  void SetMouseHorizontalRange(std::int32_t min, std::int32_t max) override { mouse_.SetRange(min, max); }
  // The game keeps the vertical range at 0..0 and never reads it.
  void SetMouseVerticalRange(std::int32_t, std::int32_t) override {}

  void SetVideoMode(std::int32_t mode) override {
    if (mode == kVideoModeGraphics) {
      screen_.fill(0);  // a mode switch clears the screen
      OpenWindow();
      Present();
    } else {
      CloseWindow();
    }
  }

  void SetDacColours(const DacColours& colours) override {
    palette_ = colours;
    BuildLut();
  }

  void ShowScreen(const std::uint8_t* pixels) override {
    std::copy(pixels, pixels + screen_.size(), screen_.begin());
    idle_polls_ = 0;
    Present();
    Pump();
  }

 private:
  std::int64_t ElapsedUs() const {
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start_).count();
  }

  // The palette as pixels of the texture's format.
  void BuildLut() {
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

  void OpenWindow() {
    if (window_ != nullptr) return;
    if (!video_) {
      SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
      SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
      SDL_SetHint("SDL_APP_NAME", "droskelm");
      // The shell catches the signals to end (SIGTERM, SIGINT) itself.
      SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
      // A driver the player names with SDL_VIDEODRIVER is taken as it is;
      // otherwise only those that show the picture are tried.
      const char* chosen = SDL_GetHint(SDL_HINT_VIDEODRIVER);
      if (chosen != nullptr && *chosen != '\0') {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) throw NoDisplay(SDL_GetError());
      } else {
        const std::vector<std::string> visible = VisibleVideoDrivers();
        if (visible.empty()) throw NoDisplay("this SDL has no video driver that shows a picture");
        SDL_SetHint(SDL_HINT_VIDEODRIVER, Join(visible, ",").c_str());
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) throw NoDisplay("SDL's drivers " + Join(visible, ", ") + " found none");
      }
      video_ = true;
      WatchForLostDisplay();
    }
    int scale = options_.Scale;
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
    focused_ = (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) != 0;
    Capture(focused_);
  }

  void CreateWindowAndRenderer(int scale) {
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options_.Fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow(options_.WindowTitle.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               kAspectWidth * scale, kAspectHeight * scale, flags);
    if (window_ == nullptr) throw std::runtime_error(std::string("cannot open the window: ") + SDL_GetError());
    fullscreen_ = options_.Fullscreen;
    SDL_SetWindowMinimumSize(window_, kAspectWidth, kAspectHeight);
    // Where SDL would draw with the processor anyway, the picture is
    // scaled straight into the window's own surface: SDL's software
    // renderer would stretch it there pixel by pixel.
    const char* driver = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    if (driver == nullptr || std::strcmp(driver, "software") != 0) renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (renderer_ == nullptr && SDL_GetWindowSurface(window_) == nullptr) {
      const std::string why = SDL_GetError();
      CloseWindow();
      throw std::runtime_error("cannot draw in the window: " + why);
    }
  }

  // True when SDL's first choice of renderer is OpenGL without a graphics
  // card behind it (Mesa's llvmpipe, softpipe or swrast, as under Xvfb).
  // Asked of a hidden window, so the player's window opens only once.
  static bool OpenGlIsSoftware() {
    SDL_Window* probe = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 1, 1, SDL_WINDOW_HIDDEN);
    if (probe == nullptr) return false;
    bool soft = false;
    if (SDL_Renderer* renderer = SDL_CreateRenderer(probe, -1, 0)) {
      soft = RendererIsSoftwareGl(renderer);
      SDL_DestroyRenderer(renderer);
    }
    SDL_DestroyWindow(probe);
    return soft;
  }

  static bool RendererIsSoftwareGl(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0) return false;
    using GetString = const unsigned char* (*)(unsigned int);
    void* proc = SDL_GL_GetProcAddress("glGetString");
    if (proc == nullptr) return false;
    GetString get_string = nullptr;
    std::memcpy(&get_string, &proc, sizeof proc);
    constexpr unsigned int kGlRenderer = 0x1F01;
    const auto* name = reinterpret_cast<const char*>(get_string(kGlRenderer));
    if (name == nullptr) return false;
    for (const char* soft : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast"}) {
      if (std::strstr(name, soft) != nullptr) return true;
    }
    return false;
  }

  void MakeTexture() {
    if (renderer_ == nullptr) return;  // drawing into the window's surface
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    texture_format_ = TextureFormat();
    texture_ = SDL_CreateTexture(renderer_, texture_format_, SDL_TEXTUREACCESS_STREAMING, kScreenWidth, kScreenHeight);
    if (texture_ == nullptr) {
      const std::string why = SDL_GetError();
      CloseWindow();
      throw std::runtime_error("cannot draw in the window: " + why);
    }
    BuildLut();
  }

  // The window's own format where it has 32-bit pixels and the renderer
  // takes textures in it: then the stretch to the window converts nothing.
  // Otherwise 32-bit ARGB.
  Uint32 TextureFormat() const {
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

  void CloseWindow() {
    typematic_.Stop();
    if (window_ == nullptr) return;
    Capture(false);
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
  }

  // Relative mode while the window has the focus; the pointer is free otherwise.
  void Capture(bool on) {
    if (on) {
      SDL_SetRelativeMouseMode(SDL_TRUE);
      // Buttons still down from the click that gave the focus do not walk.
      ignored_buttons_ = SDL_GetMouseState(nullptr, nullptr);
    } else {
      SDL_SetRelativeMouseMode(SDL_FALSE);
    }
  }

  // Shows the last picture: palette lookup into the texture, then the
  // texture stretched to the letterbox. Used for every new picture and for
  // the same picture again when the window needs repainting.
  void Present() {
    if (window_ == nullptr) return;
    if (renderer_ == nullptr) {
      PresentInSurface();
      return;
    }
    void* raw = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_, nullptr, &raw, &pitch) == 0) {
      auto* bytes = static_cast<std::uint8_t*>(raw);
      for (int y = 0; y < kScreenHeight; ++y) {
        auto* row = reinterpret_cast<Uint32*>(bytes + static_cast<std::ptrdiff_t>(y) * pitch);
        const std::uint8_t* src = screen_.data() + y * kScreenWidth;
        for (int x = 0; x < kScreenWidth; ++x) row[x] = lut_[src[x]];
      }
      SDL_UnlockTexture(texture_);
    }
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    const ScreenRect r = Letterbox(w, h, options_.IntegerScale);
    const SDL_Rect dst{r.X, r.Y, r.W, r.H};
    // Black bars where the picture leaves room; nothing under the picture,
    // which covers what it covers anyway.
    const SDL_Rect bars[] = {{0, 0, w, r.Y},
                             {0, r.Y + r.H, w, h - r.Y - r.H},
                             {0, r.Y, r.X, r.H},
                             {r.X + r.W, r.Y, w - r.X - r.W, r.H}};
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    for (const SDL_Rect& bar : bars) {
      if (bar.w > 0 && bar.h > 0) SDL_RenderFillRect(renderer_, &bar);
    }
    SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
    SDL_RenderPresent(renderer_);
  }

  // The picture scaled into the window's surface, nearest neighbour: each
  // window pixel shows the game pixel under its centre. Rows that repeat
  // the row above are copied from it.
  void PresentInSurface() {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr) return;
    const ScreenRect r = Letterbox(surface->w, surface->h, options_.IntegerScale);
    if (surface->format->BytesPerPixel != 4) {
      PresentThroughBlit(surface, r);
      return;
    }
    if (surface->format->format != texture_format_) {
      texture_format_ = surface->format->format;
      BuildLut();
    }
    FillBars(surface, r);
    if (r.W > 0 && r.H > 0 && SDL_LockSurface(surface) == 0) {
      auto* base = static_cast<std::uint8_t*>(surface->pixels) + static_cast<std::ptrdiff_t>(r.Y) * surface->pitch +
                   static_cast<std::ptrdiff_t>(r.X) * 4;
      scaler_.Scale(screen_.data(), lut_, base, surface->pitch, r.W, r.H);
      SDL_UnlockSurface(surface);
    }
    SDL_UpdateWindowSurface(window_);
  }

  // For a window whose pixels are not 32-bit: SDL converts and scales.
  void PresentThroughBlit(SDL_Surface* surface, const ScreenRect& r) {
    SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, kScreenWidth, kScreenHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    if (picture == nullptr) return;
    if (texture_format_ != SDL_PIXELFORMAT_ARGB8888) {
      texture_format_ = SDL_PIXELFORMAT_ARGB8888;
      BuildLut();
    }
    for (int y = 0; y < kScreenHeight; ++y) {
      auto* row = reinterpret_cast<Uint32*>(static_cast<std::uint8_t*>(picture->pixels) + y * picture->pitch);
      for (int x = 0; x < kScreenWidth; ++x) row[x] = lut_[screen_[static_cast<std::size_t>(y * kScreenWidth + x)]];
    }
    FillBars(surface, r);
    SDL_Rect dst{r.X, r.Y, r.W, r.H};
    SDL_BlitScaled(picture, nullptr, surface, &dst);
    SDL_FreeSurface(picture);
    SDL_UpdateWindowSurface(window_);
  }

  static void FillBars(SDL_Surface* surface, const ScreenRect& r) {
    const int w = surface->w, h = surface->h;
    const SDL_Rect bars[] = {{0, 0, w, r.Y},
                             {0, r.Y + r.H, w, h - r.Y - r.H},
                             {0, r.Y, r.X, r.H},
                             {r.X + r.W, r.Y, w - r.X - r.W, r.H}};
    const Uint32 black = SDL_MapRGB(surface->format, 0, 0, 0);
    for (const SDL_Rect& bar : bars) {
      if (bar.w > 0 && bar.h > 0) SDL_FillRect(surface, &bar, black);
    }
  }

  // Handles every waiting event, then the keyboard's repeats now due.
  void Pump() {
    if (!video_) return;
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) Handle(ev);
    Repeat();
  }

  // Sleeps instead of spinning, then looks at the events. (Not
  // SDL_WaitEventTimeout: its wake-up message to the window may reach the X
  // server after the window has been closed, and the X error ends the
  // program.)
  void Nap(int ms) {
    std::int64_t us = std::int64_t{ms} * 1000;
    if (const auto due = typematic_.NextDueUs()) us = std::clamp<std::int64_t>(*due - ElapsedUs(), 0, us);
    std::this_thread::sleep_for(std::chrono::microseconds(us));
    Pump();
  }

  void Repeat() {
    typematic_.Due(ElapsedUs(), [this](BiosKey k) { keys_.PushKey(k.Ascii, k.Scan); });
  }

  void Handle(const SDL_Event& ev) {
    switch (ev.type) {
      case SDL_QUIT:
        // The window was closed: the game ends through its shut-down.
        throw PlatformQuit(0);
      case SDL_KEYDOWN: OnKeyDown(ev.key); break;
      case SDL_KEYUP: typematic_.Release(ev.key.keysym.scancode); break;
      case SDL_MOUSEMOTION:
        if (focused_ && SDL_GetRelativeMouseMode()) mouse_.Move(ev.motion.xrel);
        break;
      case SDL_WINDOWEVENT: OnWindowEvent(ev.window); break;
      case SDL_RENDER_DEVICE_RESET:
        MakeTexture();
        Present();
        break;
      case SDL_RENDER_TARGETS_RESET: Present(); break;
      default: break;
    }
  }

  void OnWindowEvent(const SDL_WindowEvent& w) {
    switch (w.event) {
      case SDL_WINDOWEVENT_FOCUS_GAINED:
        focused_ = true;
        Capture(true);
        break;
      case SDL_WINDOWEVENT_FOCUS_LOST:
        focused_ = false;
        Capture(false);
        typematic_.Stop();  // its key-up goes elsewhere
        break;
      case SDL_WINDOWEVENT_EXPOSED:
      case SDL_WINDOWEVENT_SIZE_CHANGED:
      case SDL_WINDOWEVENT_RESTORED: Present(); break;
      default: break;
    }
  }

  void OnKeyDown(const SDL_KeyboardEvent& k) {
    // The desktop's own repeats: the keyboard's repeat is emulated instead.
    if (k.repeat != 0) return;
    const SDL_Keysym& s = k.keysym;
    if ((s.sym == SDLK_RETURN || s.sym == SDLK_KP_ENTER) && (s.mod & KMOD_ALT) != 0) {
      ToggleFullscreen();
      return;
    }
    if (s.sym == SDLK_F12) {
      Screenshot();
      return;
    }
    const auto word = TranslateKey(s.sym, s.scancode, s.mod);
    if (!word) {
      // A modifier or an unknown key: the repeating key goes on repeating.
      return;
    }
    keys_.PushKey(word->Ascii, word->Scan);
    typematic_.Press(s.scancode, *word, ElapsedUs());
  }

  void ToggleFullscreen() {
    if (window_ == nullptr) return;
    const bool want = !fullscreen_;
    if (SDL_SetWindowFullscreen(window_, want ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) fullscreen_ = want;
    Present();
  }

  void Screenshot() {
    try {
      const auto folder = ScreenshotFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
      const auto path = SaveScreenshot(folder, std::time(nullptr), screen_.data(), palette_, options_.RawScreenshots);
      std::cout << "droskelm: screenshot saved as " << path.string() << std::endl;
    } catch (const std::exception& e) {
      std::cerr << "droskelm: no screenshot: " << e.what() << std::endl;
    }
  }

  SdlOptions options_;
  Clock::time_point start_;
  BiosClock clock_;
  FramePace pace_;
  KeyBuffer keys_;
  Typematic typematic_;
  VirtualMouse mouse_;
  int idle_polls_ = 0;
  bool video_ = false;
  bool focused_ = false;
  bool fullscreen_ = false;
  Uint32 ignored_buttons_ = 0;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  Uint32 texture_format_ = SDL_PIXELFORMAT_ARGB8888;  // of the texture, or of the window's surface
  PictureScaler scaler_;  // for the window's surface
  DacColours palette_{};
  std::array<Uint32, 256> lut_{};
  std::array<std::uint8_t, kScreenWidth * kScreenHeight> screen_{};
};

}  // namespace

std::unique_ptr<Platform> MakeSdlPlatform(const SdlOptions& options) { return std::make_unique<SdlPlatform>(options); }

}  // namespace dk
