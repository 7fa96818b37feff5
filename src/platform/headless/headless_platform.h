// The platform of tests, tools and benchmarks: no window, a virtual clock that
// starts at 0 and moves only while the game waits, and input from a script.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/headless/script.h"
#include "platform/key_buffer.h"
#include "platform/pace.h"
#include "platform/platform.h"

namespace dk {

class HeadlessPlatform : public Platform {
 public:
  explicit HeadlessPlatform(std::vector<ScriptEvent> script = {});

  std::int32_t TickCount() override;
  void DelayMs(std::int32_t ms) override;
  bool KeyAvailable() override;
  std::uint8_t ReadKeyChar() override;
  std::int32_t ReadMouseButtons() override;
  std::int32_t ReadMouseX() override;
  void SetMousePosition(std::int32_t x, std::int32_t y) override;
  void SetMouseHorizontalRange(std::int32_t min, std::int32_t max) override;
  void SetMouseVerticalRange(std::int32_t min, std::int32_t max) override;
  void SetVideoMode(std::int32_t mode) override;
  void SetDacColours(const DacColours& colours) override;
  void ShowScreen(const std::uint8_t* pixels) override;

  // Paces the virtual clock: a pass delay moves it on to the pass's deadline,
  // in whole milliseconds. Without this every delay moves it by what was asked.
  void SetPace(FramePace pace) { pace_ = pace; }

  // For tests and tools.
  std::int64_t Frames() const { return frames_; }
  std::int64_t ElapsedMs() const { return elapsed_ms_; }
  void SetElapsedMs(std::int64_t ms) { elapsed_ms_ = ms; }
  std::int32_t VideoMode() const { return video_mode_; }
  const DacColours& Palette() const { return palette_; }
  const std::vector<std::uint8_t>& Screen() const { return screen_; }
  KeyBuffer& Keys() { return keys_; }
  void SetButtons(std::int32_t mask) { buttons_ = mask; }
  void MoveMouse(std::int32_t dx);
  // Where the mouse is now: what the game's next ReadMouseX returns.
  std::int32_t MouseX() const { return mouse_x_; }

  // For runs from the command line: `waits_for_key` tells whether the game is
  // where only a key can move it on (the end sequence waits for Esc, showing
  // pictures all the while). There, once the script has given all its events
  // and no key is left, the run ends with exit code 1 instead of never.
  void SetWaitsForKey(std::function<bool()> waits_for_key) { waits_for_key_ = std::move(waits_for_key); }

  // Called at the end of every pass delay with the stretch of the virtual
  // clock it waited, in milliseconds: where the harness draws pictures
  // between passes, as a window would while it waits. A call from there to
  // this platform is a call the game did not make; it makes none.
  void SetOnPassWait(std::function<void(std::int64_t from_ms, std::int64_t to_ms)> on_wait) {
    on_pass_wait_ = std::move(on_wait);
  }

 private:
  void ApplyDueEvents();
  void PollWithoutProgress();

  std::vector<ScriptEvent> script_;
  std::function<bool()> waits_for_key_;
  std::function<void(std::int64_t, std::int64_t)> on_pass_wait_;
  std::size_t next_event_ = 0;
  std::int64_t frames_ = 0;
  std::int64_t elapsed_ms_ = 0;
  std::int64_t idle_polls_ = 0;
  FramePace pace_;
  KeyBuffer keys_;
  std::int32_t buttons_ = 0;
  // The mouse starts where the game centres it, so the first frame does not turn.
  std::int32_t mouse_x_ = 500, mouse_y_ = 0;
  std::int32_t min_x_ = 0, max_x_ = 639, min_y_ = 0, max_y_ = 199;
  std::int32_t video_mode_ = kVideoModeText;
  DacColours palette_{};
  std::vector<std::uint8_t> screen_;
};

}  // namespace dk
