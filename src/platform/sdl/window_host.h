// The window as the emulated PC's host: SDL's clock and sleeps, its events
// turned into key presses, mouse motion and buttons for the PC, and the
// window's screen. The window's own keys (Alt+Enter, F12) stay here.
#pragma once

#include <SDL.h>

#include <array>
#include <chrono>
#include <map>
#include <memory>

#include "base/output_file.h"
#include "platform/pc/emulated_pc.h"
#include "platform/sdl/sdl_platform.h"
#include "platform/sdl/window_screen.h"

namespace dk {

class WindowHost final : public EmulatedPc {
 public:
  explicit WindowHost(const SdlOptions& options);
  ~WindowHost() override;
  WindowHost(const WindowHost&) = delete;
  WindowHost& operator=(const WindowHost&) = delete;

  void SetDacColours(const DacColours& colours) override { screen_.SetPalette(colours); }

 private:
  using Clock = std::chrono::steady_clock;

  std::int64_t HostNowUs() override;
  void HostWait(std::int64_t us) override;
  void HostPump() override;
  void HostSetVideoMode(std::int32_t mode) override;
  void HostShowScreen(const std::uint8_t* pixels) override;
  void HostShowPaused(bool paused) override { screen_.SetPaused(paused); }

  // sdl_input.cpp: each event handed to the PC or the window.
  void Handle(const SDL_Event& ev);
  void OnWindowEvent(const SDL_WindowEvent& w);
  void OnKeyDown(const SDL_KeyboardEvent& k);
  // Relative mode while the window has the focus; the pointer is free otherwise.
  void Capture(bool on);
  void CloseWindow();

  // sdl_pads.cpp: game controllers, plugged in and pulled out at any time.
  void StartPads();
  void OnPadEvent(const SDL_Event& ev);
  void HostRumble(int pad, std::int32_t ms) override;
  void ClosePads();

  // --smooth: the pictures between passes, shown from the pass wait at the
  // display's rate (sdl_platform.cpp).
  void ShowBetweens(std::int64_t until_us);
  void SleepUntil(std::int64_t us);
  // A picture went to the window; `changed`: it differs from the one before.
  void Shown(bool changed);

  bool raw_screenshots_;
  bool vsync_;
  std::int64_t pace_us_;             // a pass at the pace; 0: none
  SmoothPictures smooth_;
  std::int64_t period_us_ = 16'667;  // a refresh of the display
  std::int64_t presented_us_ = 0;    // when the window last showed a picture
  std::unique_ptr<OutputFile> present_log_;
  Clock::time_point start_;
  WindowScreen screen_;
  bool focused_ = false;
  bool pads_started_ = false;
  std::map<SDL_JoystickID, SDL_GameController*> pads_;
};

}  // namespace dk
