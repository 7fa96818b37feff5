#include "platform/sdl/video_driver.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/sdl/lost_display.h"

namespace dk {

namespace {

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

bool RendererIsSoftwareGl(SDL_Renderer* renderer) {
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

}  // namespace

std::runtime_error NoDisplay(const std::string& why) {
  return std::runtime_error("no display to open the window on (" + why +
                            "); use --headless to run without a window, or --timedemo FILE to replay a demo");
}

void StartVideo() {
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  SDL_SetHint("SDL_APP_NAME", "droskelm");
  // The shell catches the signals to end (SIGTERM, SIGINT) itself.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  const char* chosen = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  if (chosen != nullptr && *chosen != '\0') {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) throw NoDisplay(SDL_GetError());
  } else {
    const std::vector<std::string> visible = VisibleVideoDrivers();
    if (visible.empty()) throw NoDisplay("this SDL has no video driver that shows a picture");
    SDL_SetHint(SDL_HINT_VIDEODRIVER, Join(visible, ",").c_str());
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) throw NoDisplay("SDL's drivers " + Join(visible, ", ") + " found none");
  }
  WatchForLostDisplay();
}

bool OpenGlIsSoftware() {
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

}  // namespace dk
