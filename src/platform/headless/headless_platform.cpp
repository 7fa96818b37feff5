/*
 * Plays a script of input events to the game and keeps the last picture it showed, with no window.
 * Pictures drive the input: ShowScreen counts a frame and then applies the events now due, which
 * change the key buffer, mouse and buttons that the game reads. Delays move the clock but release
 * no events. A game that keeps polling for a key without a picture or a delay is ended by a
 * PlatformQuit.
 */
#include "platform/headless/headless_platform.h"

#include <algorithm>
#include <cstring>

namespace dk {

namespace {
// A game that polls the keyboard this often without showing a picture or
// waiting is waiting for a key that the script will never give.
constexpr std::int64_t kMaxIdlePolls = 2'000'000;
}  // namespace

HeadlessPlatform::HeadlessPlatform(std::vector<ScriptEvent> script)
    : script_(std::move(script)), screen_(kScreenBytes, 0) {
  // Events of frame 0 are due before any picture, so the game's first read must already see them.
  ApplyDueEvents();
}

void HeadlessPlatform::ApplyDueEvents() {
  // Stops at the first event not yet due, so the script must be in frame order. With frames_ at 5,
  // events at 3, 5 and 6 apply the first two.
  while (next_event_ < script_.size() && script_[next_event_].Frame <= frames_) {
    const ScriptEvent& ev = script_[next_event_++];
    switch (ev.Kind) {
      case ScriptEvent::Type::Key: keys_.PushChar(ev.Char); break;
      case ScriptEvent::Type::Mouse: MoveMouse(ev.Value); break;
      case ScriptEvent::Type::Buttons: buttons_ = ev.Value; break;
    }
  }
}

void HeadlessPlatform::MoveMouse(std::int32_t dx) {
  // Added in 64 bits so that a large dx cannot overflow before the clamp: 500 + 1000 gives 639 in
  // the starting range.
  const std::int64_t x = static_cast<std::int64_t>(mouse_x_) + dx;
  mouse_x_ = static_cast<std::int32_t>(std::clamp<std::int64_t>(x, min_x_, max_x_));
}

std::int32_t HeadlessPlatform::TickCount() {
  // 1193182 / 65536 ticks a second.
  return static_cast<std::int32_t>(elapsed_ms_ * 1193182 / 65536000);
}

void HeadlessPlatform::DelayMs(std::int32_t ms) {
  idle_polls_ = 0;
  const std::int64_t from = elapsed_ms_;
  const std::int64_t us = pace_.SleepUs(elapsed_ms_ * 1000, ms);
  // Rounded up, so the clock never stops short of a deadline. At 30 passes a second the first pass
  // ends at 33334 us, so the clock goes to 34 ms; the next deadline, 66667 us, still counts from
  // the anchor and gives 67 ms.
  elapsed_ms_ += (us + 999) / 1000;
  if (ms == kPassDelayMs && on_pass_wait_) on_pass_wait_(from, elapsed_ms_);
}

void HeadlessPlatform::PollWithoutProgress() {
  // ShowScreen and DelayMs set this count back to 0; a key found does not.
  if (++idle_polls_ > kMaxIdlePolls) {
    throw PlatformQuit(1, "the input script ran out while the game waits for a key (after frame " +
                              std::to_string(frames_) + ")");
  }
}

bool HeadlessPlatform::KeyAvailable() {
  if (keys_.Available()) return true;
  // The callback is asked last, once the buffer is empty and the script used up.
  if (waits_for_key_ && next_event_ >= script_.size() && waits_for_key_()) {
    throw PlatformQuit(1, "the input script ran out while the game waits for a key (after frame " +
                              std::to_string(frames_) + ")");
  }
  PollWithoutProgress();
  return false;
}

std::uint8_t HeadlessPlatform::ReadKeyChar() {
  if (!keys_.Available()) {
    throw PlatformQuit(1, "the game read a key that the input script does not hold (after frame " +
                              std::to_string(frames_) + ")");
  }
  return keys_.Read();
}

std::int32_t HeadlessPlatform::ReadMouseButtons() { return buttons_; }

std::int32_t HeadlessPlatform::ReadMouseX() { return mouse_x_; }

void HeadlessPlatform::SetMousePosition(std::int32_t x, std::int32_t y) {
  mouse_x_ = std::clamp(x, min_x_, std::max(min_x_, max_x_));
  mouse_y_ = std::clamp(y, min_y_, std::max(min_y_, max_y_));
}

void HeadlessPlatform::SetMouseHorizontalRange(std::int32_t min, std::int32_t max) {
  // Bounds in either order are accepted, since std::clamp needs the lower one first.
  min_x_ = std::min(min, max);
  max_x_ = std::max(min, max);
  mouse_x_ = std::clamp(mouse_x_, min_x_, max_x_);
}

void HeadlessPlatform::SetMouseVerticalRange(std::int32_t min, std::int32_t max) {
  min_y_ = std::min(min, max);
  max_y_ = std::max(min, max);
  mouse_y_ = std::clamp(mouse_y_, min_y_, max_y_);
}

void HeadlessPlatform::SetVideoMode(std::int32_t mode) { video_mode_ = mode; }

void HeadlessPlatform::SetDacColours(const DacColours& colours) { palette_ = colours; }

void HeadlessPlatform::ShowScreen(const std::uint8_t* pixels) {
  // `pixels` must hold at least kScreenBytes bytes.
  std::memcpy(screen_.data(), pixels, screen_.size());
  ++frames_;
  idle_polls_ = 0;
  ApplyDueEvents();
}

}  // namespace dk
