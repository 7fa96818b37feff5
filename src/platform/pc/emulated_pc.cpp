#include "platform/pc/emulated_pc.h"

#include <algorithm>

#include "base/end_signals.h"

namespace dk {

namespace {
// The host's numbers for the mouse buttons held as keys of an action, apart
// from every key's.
constexpr int kButtonPosition = -0x1000;
// How long a pause waits between looks at the host's events.
constexpr std::int64_t kPausedNapUs = 20'000;
}  // namespace

EmulatedPc::EmulatedPc(const PcSettings& settings)
    : clock_(settings.StartTimeOfDayMs),
      controls_(settings.Bindings),
      by_layout_(settings.KeysByLayout),
      steady_(!settings.PcRepeat),
      pace_(settings.PassesPerSecond),
      keys_(kKeyBufferSize),
      mouse_(settings.MouseSensitivity) {}

std::int32_t EmulatedPc::TickCount() { return clock_.Ticks(Now()); }

void EmulatedPc::DelayMs(std::int32_t ms) { PassWait(ms); }

void EmulatedPc::PassWait(std::int32_t ms) {
  idle_polls_ = 0;
  // Sleeps, never spins: a pass delay with a pace lasts to the pass's
  // deadline, which the schedule keeps on average however the host rounds.
  HostWait(pace_.SleepUs(Now(), ms));
  Pump();
  if (ms == kPassDelayMs) Steady();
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
  const std::int32_t live = buttons_ & ~ignored_buttons_;
  std::int32_t mask = 0;
  for (int b = 0; b < 3; ++b) {
    if ((live & (1 << b)) == 0) continue;
    // A button bound to nothing is itself; one bound to walking or casting
    // gives those buttons; one bound to another action is a key of it.
    const auto action = controls_.ActionOf(KeyIdOfButton(b));
    mask |= action ? InfoOf(*action).Buttons : 1 << b;
  }
  return mask;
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
  if (!graphics_) {
    // The game is over: nothing repeats into it.
    typematic_.Stop();
    held_.clear();
  }
  HostSetVideoMode(mode);
}

void EmulatedPc::ShowScreen(const std::uint8_t* pixels) {
  idle_polls_ = 0;
  HostShowScreen(pixels);
  Pump();
}

void EmulatedPc::KeyDown(int position, const KeyPress& given) {
  KeyPress press = given;
  if (!by_layout_) {
    // The key types what the US keyboard has in its place.
    if (const std::uint8_t c = UsCharOfScan(press.Scan)) {
      press.Key = PcKey::Typing;
      press.Char = c;
    }
  }
  const auto action = controls_.ActionOf(KeyIdOf(press, by_layout_));
  if (paused_) {
    if (action == Action::Pause) Resume();
    return;
  }
  if (action) {
    ActionDown(position, *action);
    return;
  }
  const auto word = BiosWord(press);
  // A modifier alone or a key the BIOS ignored: the repeating key goes on
  // repeating. A key bound to nothing does not type an action's character.
  if (!word || controls_.GivenByAnAction(*word)) return;
  Give(position, *word, false);
}

void EmulatedPc::KeyUp(int position) { Up(position); }

void EmulatedPc::ActionDown(int position, Action action) {
  if (action == Action::Pause) {
    Pause();
    return;
  }
  const ActionInfo& info = InfoOf(action);
  Give(position, info.Word, info.Steady);
}

void EmulatedPc::Give(int position, BiosKey word, bool steady) {
  keys_.PushKey(word.Ascii, word.Scan);
  if (!steady_) {
    typematic_.Press(position, word, Now());
    return;
  }
  // Steady keys: a walking, strafing or casting key held gives its
  // character every pass (Steady); every other key one character a press.
  if (steady) {
    Up(position);
    held_.push_back(Held{position, word, true});
    turn_ = held_.size();  // its own turn was now: the first held is next
  }
}

void EmulatedPc::Up(int position) {
  typematic_.Release(position);
  std::erase_if(held_, [&](const Held& h) { return h.Position == position; });
}

void EmulatedPc::Steady() {
  if (held_.empty() || keys_.Available()) return;
  const Held& next = held_[turn_++ % held_.size()];
  keys_.PushKey(next.Word.Ascii, next.Word.Scan);
}

void EmulatedPc::MouseMotion(std::int32_t dx) {
  if (!paused_) mouse_.Move(dx);
}

void EmulatedPc::MouseButtons(std::int32_t held) {
  held &= 7;
  const std::int32_t pressed = held & ~buttons_;
  const std::int32_t released = buttons_ & ~held;
  buttons_ = held;
  ignored_buttons_ &= buttons_;  // a button released is no longer ignored
  if (paused_ && pressed != 0) {
    // A click ends the pause, and does not walk.
    Resume();
    ignored_buttons_ |= pressed;
  }
  for (int b = 0; b < 3; ++b) {
    const std::int32_t bit = 1 << b;
    if ((released & bound_buttons_ & bit) != 0) {
      bound_buttons_ &= ~bit;
      Up(kButtonPosition - b);
    }
    if ((pressed & bit) == 0 || (ignored_buttons_ & bit) != 0 || !captured_ || paused_) continue;
    const auto action = controls_.ActionOf(KeyIdOfButton(b));
    if (action && InfoOf(*action).Buttons == 0) {
      bound_buttons_ |= bit;
      ActionDown(kButtonPosition - b, *action);
    }
  }
}

void EmulatedPc::CaptureMouse(bool captured) {
  if (captured) ignored_buttons_ = buttons_;
  captured_ = captured;
}

void EmulatedPc::ReleaseEverything() {
  typematic_.Stop();
  held_.clear();
  buttons_ = 0;
  ignored_buttons_ = 0;
  bound_buttons_ = 0;
}

void EmulatedPc::Pause() {
  if (graphics_) paused_ = true;
}

void EmulatedPc::Pump() {
  HostPump();
  if (paused_) HoldWhilePaused();
  typematic_.Due(Now(), [this](BiosKey k) { keys_.PushKey(k.Ascii, k.Scan); });
}

void EmulatedPc::HoldWhilePaused() {
  const std::int64_t from = HostNowUs();
  HostShowPaused(true);
  // A signal to end the run ends the pause: the game's next call ends it.
  while (paused_ && !EndSignalWaiting()) {
    HostWait(kPausedNapUs);
    HostPump();
  }
  paused_ = false;
  HostShowPaused(false);
  paused_us_ += HostNowUs() - from;
}

void EmulatedPc::Nap() {
  std::int64_t us = kNapUs;
  if (const auto due = typematic_.NextDueUs()) us = std::clamp<std::int64_t>(*due - Now(), 0, us);
  HostWait(us);
  Pump();
}

}  // namespace dk
