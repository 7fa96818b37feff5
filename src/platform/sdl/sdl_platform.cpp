#include "platform/sdl/sdl_platform.h"

#include <string>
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
      vsync_(options.Vsync.value_or(options.Smooth)),
      pace_us_(options.PassesPerSecond > 0 ? 1'000'000 / options.PassesPerSecond : 0),
      smooth_(options.Smooth ? options.Pictures : nullptr, pace_us_),
      start_(Clock::now()),
      screen_(WindowLook{options.Fullscreen, options.Scale, options.IntegerScale, options.WindowTitle}) {
  if (!options.PresentLog.empty()) present_log_ = std::make_unique<OutputFile>(options.PresentLog, "present log");
}

// A present log not written whole by now (the run ended before the window
// went back to text) is left out: it would not be the whole run's.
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
  if (smooth_.Due() && !Paused() && screen_.IsOpen()) {
    ShowBetweens(HostNowUs() + us);
    return;
  }
  if (us > 0) std::this_thread::sleep_for(std::chrono::microseconds(us));
}

void WindowHost::SleepUntil(std::int64_t us) {
  const std::int64_t left = us - HostNowUs();
  if (left > 0) std::this_thread::sleep_for(std::chrono::microseconds(left));
}

// With --smooth each pass's own picture is shown at the next pass's flip,
// and the pictures in the wait between lead into it (SmoothPictures). Away
// from play (the title, the end) the pictures are shown as they come.
void WindowHost::HostShowScreen(const std::uint8_t* pixels) {
  if (!smooth_.On()) {
    Shown(screen_.Show(pixels));
    return;
  }
  const std::int64_t now = HostNowUs();
  Shown(screen_.Show(smooth_.Flip(pixels, now, MouseXNow())));
  presented_us_ = now;
}

// A picture at every refresh of the display until `until_us` or the end of
// the pass, each from the events up to it: the mouse's motion (and the
// stick's share of its turn so far) turns it at once, and a pause or a lost
// focus ends the pictures.
void WindowHost::ShowBetweens(std::int64_t until_us) {
  for (;;) {
    const std::int64_t due = presented_us_ + period_us_;
    if (due >= until_us) break;
    SleepUntil(due);
    HostPump();
    if (Paused() || !screen_.IsOpen()) return;
    const std::int64_t now = HostNowUs();
    const std::uint8_t* picture = smooth_.At(now, MouseXAt(now - smooth_.FlipUs(), smooth_.PassUs()));
    if (picture == nullptr) break;
    Shown(screen_.Show(picture));
    // Late by more than a refresh: the next is a refresh from now.
    presented_us_ = now - due < period_us_ ? due : now;
  }
  SleepUntil(until_us);
}

void WindowHost::Shown(bool changed) {
  if (present_log_ == nullptr || !changed) return;
  present_log_->Write(std::to_string(HostNowUs()) + "\n");
}

void WindowHost::HostSetVideoMode(std::int32_t mode) {
  if (mode != kVideoModeGraphics) {
    CloseWindow();
    // The game is over: the log of what it showed is whole.
    if (present_log_ != nullptr) present_log_->Commit();
    return;
  }
  screen_.Open();
  const int refresh = screen_.RefreshRate();
  period_us_ = 1'000'000 / refresh;
  // Vsync never slows the passes: where the pace is faster than the
  // display, their own presents do not wait for it.
  screen_.SetVsync(vsync_ && pace_us_ > 0 && pace_us_ >= period_us_);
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
