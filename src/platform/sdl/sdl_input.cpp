// The window's events, handed to the emulated PC or to the window itself.
#include <SDL.h>

#include "platform/sdl/bios_keys.h"
#include "platform/sdl/screenshot.h"
#include "platform/sdl/window_host.h"

namespace dk {

namespace {

// The buttons held now, as the mouse driver numbers them.
std::int32_t ButtonsHeld() {
  const Uint32 state = SDL_GetMouseState(nullptr, nullptr);
  std::int32_t mask = 0;
  if (state & SDL_BUTTON_LMASK) mask |= 1;
  if (state & SDL_BUTTON_RMASK) mask |= 2;
  if (state & SDL_BUTTON_MMASK) mask |= 4;
  return mask;
}

}  // namespace

void WindowHost::HostPump() {
  if (!screen_.VideoStarted()) return;
  SDL_Event ev;
  while (SDL_PollEvent(&ev)) Handle(ev);
  MouseButtons(ButtonsHeld());
}

void WindowHost::Handle(const SDL_Event& ev) {
  switch (ev.type) {
    case SDL_QUIT:
      // The window was closed: the game ends through its shut-down.
      throw PlatformQuit(0);
    case SDL_KEYDOWN: OnKeyDown(ev.key); break;
    case SDL_KEYUP: KeyUp(ev.key.keysym.scancode); break;
    case SDL_MOUSEMOTION:
      if (focused_ && SDL_GetRelativeMouseMode()) MouseMotion(ev.motion.xrel);
      break;
    case SDL_WINDOWEVENT: OnWindowEvent(ev.window); break;
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
    case SDL_CONTROLLERAXISMOTION: OnPadEvent(ev); break;
    case SDL_RENDER_DEVICE_RESET: screen_.ResetTextures(); break;
    case SDL_RENDER_TARGETS_RESET: screen_.Present(); break;
    default: break;
  }
}

void WindowHost::OnWindowEvent(const SDL_WindowEvent& w) {
  switch (w.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      focused_ = true;
      Capture(true);
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      focused_ = false;
      Capture(false);
      ReleaseEverything();  // the key-ups and button-ups go elsewhere
      Pause();
      break;
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESTORED: screen_.Present(); break;
    default: break;
  }
}

void WindowHost::Capture(bool on) {
  SDL_SetRelativeMouseMode(on ? SDL_TRUE : SDL_FALSE);
  // Buttons still down from the click that gave the focus do not walk.
  if (on) MouseButtons(ButtonsHeld());
  CaptureMouse(on);
}

void WindowHost::OnKeyDown(const SDL_KeyboardEvent& k) {
  // The desktop's own repeats: the keyboard's repeat is emulated instead.
  if (k.repeat != 0) return;
  const SDL_Keysym& s = k.keysym;
  if ((s.sym == SDLK_RETURN || s.sym == SDLK_KP_ENTER) && (s.mod & KMOD_ALT) != 0) {
    screen_.ToggleFullscreen();
    return;
  }
  if (s.sym == SDLK_F12) {
    TakeScreenshot(screen_.Pixels(), screen_.Palette(), raw_screenshots_);
    return;
  }
  KeyDown(s.scancode, SdlKeyPress(s.sym, s.scancode, s.mod));
}

}  // namespace dk
