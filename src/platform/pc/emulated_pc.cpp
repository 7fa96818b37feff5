#include "platform/pc/emulated_pc.h"

#include <algorithm>

namespace dk {

EmulatedPc::EmulatedPc(const PcSettings& settings)
    : clock_(settings.StartTimeOfDayMs),
      pace_(settings.PassesPerSecond),
      keys_(kKeyBufferSize),
      mouse_(settings.MouseSensitivity) {}

std::int32_t EmulatedPc::TickCount() { return clock_.Ticks(HostNowUs()); }

void EmulatedPc::DelayMs(std::int32_t ms) { PassWait(ms); }

void EmulatedPc::PassWait(std::int32_t ms) {
  idle_polls_ = 0;
  // Sleeps, never spins: a pass delay with a pace lasts to the pass's
  // deadline, which the schedule keeps on average however the host rounds.
  HostWait(pace_.SleepUs(HostNowUs(), ms));
  Pump();
}

bool EmulatedPc::KeyAvailable() {
  Pump();
  if (keys_.Available()) {
    idle_polls_ = 0;
    return true;
  }
  if (++idle_polls_ > kPollsBeforeNap) Nap();
  return keys_.Available();
}

std::uint8_t EmulatedPc::ReadKeyChar() {
  // Waits like the BIOS when nothing is there (the game never lets it);
  // without a picture there is nothing to type into.
  while (!keys_.Available()) {
    if (!graphics_) return 0;
    Nap();
  }
  return keys_.Read();
}

std::int32_t EmulatedPc::ReadMouseButtons() {
  Pump();
  if (!captured_) return 0;
  return buttons_ & ~ignored_buttons_;
}

std::int32_t EmulatedPc::ReadMouseX() {
  Pump();
  return mouse_.X();
}

void EmulatedPc::SetMousePosition(std::int32_t x, std::int32_t) { mouse_.SetPosition(x); }

void EmulatedPc::SetMouseHorizontalRange(std::int32_t min, std::int32_t max) { mouse_.SetRange(min, max); }

// The game keeps the vertical range at 0..0 and never reads it.
void EmulatedPc::SetMouseVerticalRange(std::int32_t, std::int32_t) {}

void EmulatedPc::SetVideoMode(std::int32_t mode) {
  graphics_ = mode == kVideoModeGraphics;
  if (!graphics_) typematic_.Stop();  // the game is over: nothing repeats into it
  HostSetVideoMode(mode);
}

void EmulatedPc::ShowScreen(const std::uint8_t* pixels) {
  idle_polls_ = 0;
  HostShowScreen(pixels);
  Pump();
}

void EmulatedPc::KeyDown(int position, const KeyPress& press) {
  const auto word = BiosWord(press);
  // A modifier alone or a key the BIOS ignored: the repeating key goes on
  // repeating.
  if (!word) return;
  keys_.PushKey(word->Ascii, word->Scan);
  typematic_.Press(position, *word, HostNowUs());
}

void EmulatedPc::KeyUp(int position) { typematic_.Release(position); }

void EmulatedPc::MouseButtons(std::int32_t held) {
  buttons_ = held & 7;
  ignored_buttons_ &= buttons_;  // a button released is no longer ignored
}

void EmulatedPc::CaptureMouse(bool captured) {
  if (captured) ignored_buttons_ = buttons_;
  captured_ = captured;
}

void EmulatedPc::ReleaseEverything() {
  typematic_.Stop();
  buttons_ = 0;
  ignored_buttons_ = 0;
}

void EmulatedPc::Pump() {
  HostPump();
  typematic_.Due(HostNowUs(), [this](BiosKey k) { keys_.PushKey(k.Ascii, k.Scan); });
}

void EmulatedPc::Nap() {
  std::int64_t us = kNapUs;
  if (const auto due = typematic_.NextDueUs()) us = std::clamp<std::int64_t>(*due - HostNowUs(), 0, us);
  HostWait(us);
  Pump();
}

}  // namespace dk
