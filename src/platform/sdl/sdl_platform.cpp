#include "platform/sdl/sdl_platform.h"

#include <thread>

#include "platform/sdl/window_host.h"

namespace dk {

namespace {

PcSettings Settings(const SdlOptions& options) {
  PcSettings settings = PcSettingsOf(options);
  settings.PadSensitivity = options.PadSensitivity;
  settings.PadInvert = options.PadInvert;
  settings.PadDeadZone = options.PadDeadZone;
  return settings;
}

}  // namespace

WindowHost::WindowHost(const SdlOptions& options)
    : EmulatedPc(Settings(options)),
      raw_screenshots_(options.RawScreenshots),
      start_(Clock::now()),
      screen_(WindowLook{options.Fullscreen, options.Scale, options.IntegerScale, options.WindowTitle}) {}

WindowHost::~WindowHost() {
  CloseWindow();
  ClosePads();
}

std::int64_t WindowHost::HostNowUs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start_).count();
}

// Sleeps, then looks at the events. (Not SDL_WaitEventTimeout: its wake-up
// message to the window may reach the X server after the window has been
// closed, and the X error ends the program.)
void WindowHost::HostWait(std::int64_t us) {
  if (us > 0) std::this_thread::sleep_for(std::chrono::microseconds(us));
}

void WindowHost::HostSetVideoMode(std::int32_t mode) {
  if (mode != kVideoModeGraphics) {
    CloseWindow();
    return;
  }
  screen_.Open();
  StartPads();
  focused_ = screen_.HasInputFocus();
  Capture(focused_);
}

void WindowHost::CloseWindow() {
  if (!screen_.IsOpen()) return;
  Capture(false);
  screen_.Close();
}

std::unique_ptr<Platform> MakeSdlPlatform(const SdlOptions& options) { return std::make_unique<WindowHost>(options); }

}  // namespace dk
