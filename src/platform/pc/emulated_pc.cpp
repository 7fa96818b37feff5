#include "platform/pc/emulated_pc.h"

#include <algorithm>
#include <cmath>

#include "base/end_signals.h"

namespace dk {

namespace {
// The host's numbers for the mouse buttons held as keys of an action, apart
// from every key's.
constexpr int kButtonPosition = -0x1000;
// The steady keys a game controller holds: strafe left, strafe right, cast.
constexpr int kPadPosition = -0x2000;
constexpr std::array<Action, 3> kPadKeys = {Action::StrafeLeft, Action::StrafeRight, Action::Cast};
constexpr std::int32_t kFullDeflection = 32767;
constexpr std::uint32_t Bit(PadButton b) { return 1u << static_cast<int>(b); }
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
      mouse_(settings.MouseSensitivity),
      pad_turn_step_(std::llround(static_cast<double>(kPadTurnUnits) * settings.PadSensitivity * 65536.0) *
                     (settings.PadInvert ? -1 : 1)),
      pad_dead_zone_(static_cast<std::int32_t>(std::lround(std::clamp(settings.PadDeadZone, 0.0, 0.95) *
                                                           kFullDeflection))) {}

std::int32_t EmulatedPc::TickCount() { return clock_.Ticks(Now()); }

void EmulatedPc::DelayMs(std::int32_t ms) { PassWait(ms); }

void EmulatedPc::PassWait(std::int32_t ms) {
  idle_polls_ = 0;
  // Sleeps, never spins: a pass delay with a pace lasts to the pass's
  // deadline, which the schedule keeps on average however the host rounds.
  HostWait(pace_.SleepUs(Now(), ms));
  Pump();
  if (ms == kPassDelayMs) {
    Steady();
    PadTurn();
  }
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
  // A pad walks whether or not the mouse is the game's.
  if (!captured_) return pad_walk_;
  const std::int32_t live = buttons_ & ~ignored_buttons_;
  std::int32_t mask = 0;
  for (int b = 0; b < 3; ++b) {
    if ((live & (1 << b)) == 0) continue;
    // A button bound to nothing is itself; one bound to walking or casting
    // gives those buttons; one bound to another action is a key of it.
    const auto action = controls_.ActionOf(KeyIdOfButton(b));
    mask |= action ? InfoOf(*action).Buttons : 1 << b;
  }
  return mask | pad_walk_;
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
    ReleasePad();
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
  ReleasePad();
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

bool EmulatedPc::PadHeard(int pad) {
  if (pad_ == -1) pad_ = pad;
  return pad_ == pad;
}

void EmulatedPc::PadDown(int pad, PadButton button) {
  if (!PadHeard(pad) || (pad_buttons_ & Bit(button)) != 0) return;
  pad_buttons_ |= Bit(button);
  if (paused_) return;
  switch (button) {
    case PadButton::Back:
    case PadButton::Start:
      // Back and start together end the game, as Esc does.
      if ((pad_buttons_ & Bit(PadButton::Back)) != 0 && (pad_buttons_ & Bit(PadButton::Start)) != 0) {
        pad_combo_ = true;
        keys_.PushKey(InfoOf(Action::Quit).Word.Ascii, InfoOf(Action::Quit).Word.Scan);
      }
      break;
    case PadButton::South:
    case PadButton::LeftTrigger:
    case PadButton::RightTrigger:
    case PadButton::Up:
    case PadButton::Down:
    case PadButton::Left:
    case PadButton::Right: break;
    default:
      // Any other button answers "press any key" (Enter, which play ignores).
      keys_.PushKey(13, 28);
      break;
  }
  PadChanged();
}

void EmulatedPc::PadUp(int pad, PadButton button) {
  if (pad != pad_ || (pad_buttons_ & Bit(button)) == 0) return;
  pad_buttons_ &= ~Bit(button);
  if (button == PadButton::Back || button == PadButton::Start) {
    // Their own actions come on release, once it is sure they were not the
    // pair that ends the game.
    if (!pad_combo_) {
      if (button == PadButton::Start) {
        if (paused_) {
          Resume();
        } else {
          Pause();
        }
      } else if (!paused_) {
        keys_.PushKey(InfoOf(Action::Map).Word.Ascii, InfoOf(Action::Map).Word.Scan);
      }
    }
    if ((pad_buttons_ & (Bit(PadButton::Back) | Bit(PadButton::Start))) == 0) pad_combo_ = false;
  }
  PadChanged();
}

void EmulatedPc::PadMoved(int pad, PadAxis axis, std::int32_t deflection) {
  // A stick at rest does not claim the game for its pad.
  if (pad_ == -1 && std::abs(deflection) <= pad_dead_zone_) return;
  if (!PadHeard(pad)) return;
  pad_axes_[static_cast<std::size_t>(axis)] = std::clamp(deflection, -kFullDeflection, kFullDeflection);
  PadChanged();
}

void EmulatedPc::PadRemoved(int pad) {
  if (pad != pad_) return;
  ReleasePad();
  pad_ = -1;
}

void EmulatedPc::ReleasePad() {
  pad_buttons_ = 0;
  pad_axes_.fill(0);
  pad_combo_ = false;
  pad_walk_ = 0;
  for (std::size_t i = 0; i < kPadKeys.size(); ++i) {
    if ((pad_keys_ & (1u << i)) != 0) Up(kPadPosition - static_cast<int>(i));
  }
  pad_keys_ = 0;
}

void EmulatedPc::PadChanged() {
  if (paused_) return;
  const auto held = [&](PadButton b) { return (pad_buttons_ & Bit(b)) != 0; };
  const std::int32_t x = pad_axes_[static_cast<std::size_t>(PadAxis::LeftX)];
  const std::int32_t y = pad_axes_[static_cast<std::size_t>(PadAxis::LeftY)];
  // Forward and back as the walking mouse buttons; sideways and casting as
  // steady keys, so that all of them combine.
  pad_walk_ = (y < -pad_dead_zone_ || held(PadButton::Up) ? 1 : 0) | (y > pad_dead_zone_ || held(PadButton::Down) ? 2 : 0);
  const std::array<bool, 3> keys = {x < -pad_dead_zone_ || held(PadButton::Left),
                                    x > pad_dead_zone_ || held(PadButton::Right),
                                    held(PadButton::South) || held(PadButton::LeftTrigger) ||
                                        held(PadButton::RightTrigger)};
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const std::uint32_t bit = 1u << i;
    const int position = kPadPosition - static_cast<int>(i);
    if (keys[i] && (pad_keys_ & bit) == 0) {
      pad_keys_ |= bit;
      const BiosKey word = InfoOf(kPadKeys[i]).Word;
      keys_.PushKey(word.Ascii, word.Scan);
      held_.push_back(Held{position, word, true});
      turn_ = held_.size();
    } else if (!keys[i] && (pad_keys_ & bit) != 0) {
      pad_keys_ &= ~bit;
      Up(position);
    }
  }
}

std::int64_t EmulatedPc::PadTurnCarry() const {
  std::int32_t x = pad_axes_[static_cast<std::size_t>(PadAxis::RightX)];
  if (std::abs(x) <= pad_dead_zone_) return pad_turn_carry_;
  x += x > 0 ? -pad_dead_zone_ : pad_dead_zone_;
  // In proportion to the deflection beyond the dead zone; what is left of a
  // unit stays for the next pass.
  return pad_turn_carry_ + static_cast<std::int64_t>(x) * pad_turn_step_ / (kFullDeflection - pad_dead_zone_);
}

void EmulatedPc::PadTurn() {
  const std::int64_t carry = PadTurnCarry();
  const std::int64_t whole = carry / 65536;
  pad_turn_carry_ = carry - whole * 65536;
  mouse_.MoveUnits(whole);
}

std::int32_t EmulatedPc::MouseXAt(std::int64_t part, std::int64_t whole) const {
  if (whole <= 0) return mouse_.X();
  const std::int64_t due = PadTurnCarry() / 65536;
  return mouse_.XAfter(due * std::clamp<std::int64_t>(part, 0, whole) / whole);
}

}  // namespace dk
