#include "platform/demo/demo_player.h"

#include "base/end_signals.h"
#include "base/hex.h"

#include <limits>

namespace dk {

using namespace demo_stream;

DemoPlayer::DemoPlayer(const Demo& demo, Platform& screen, DemoPlayerOptions options)
    : demo_(demo), screen_(screen), options_(std::move(options)), stream_(demo_.Stream) {}

void DemoPlayer::SetSyncChecksum(std::function<std::uint64_t()> checksum) { sync_ = std::move(checksum); }

// Makes cur_ the next recorded entry, unless the stream has ended.
bool DemoPlayer::Fill() {
  if (have_cur_) return true;
  if (repeats_left_ > 0) {
    --repeats_left_;
    have_cur_ = true;
    return true;
  }
  if (pos_ >= stream_.size()) return false;
  const RawEntry e = ReadEntry(stream_, pos_);
  if (e.Op == kOpRun) StreamFault(pos_, "a repeat count follows nothing repeatable");
  cur_ = Entry{e.Op, e.A, e.B, e.V};
  if (pos_ < stream_.size() && static_cast<std::uint8_t>(stream_[pos_]) == kOpRun && e.Op != kOpSync &&
      e.Op != kOpQuit) {
    repeats_left_ = ReadEntry(stream_, pos_).V;
  }
  have_cur_ = true;
  return true;
}

bool DemoPlayer::AtEnd() { return !Fill(); }

// `call_done`: the desync was found after the call just made, not in the next one.
void DemoPlayer::Desync(const std::string& what, bool call_done) {
  failed_ = true;
  failure_frame_ = frames_;
  failure_ = options_.Name + ": desync at frame " + std::to_string(frames_) + " (call " +
             std::to_string(call_done ? calls_ : calls_ + 1) + "): " + what;
  throw DemoDesync(frames_, failure_);
}

// Takes the next recorded entry for `call`, with the request's arguments
// `a`, `b`, `v` to compare, and leaves its answer in answer_*. When the
// recorded run ended in this call, quit_pending_ is set: the caller does the
// call's side effects, then EndIfQuit ends the run the same way.
void DemoPlayer::Take(DemoCall call, std::int64_t a, std::int64_t b, std::uint64_t v) {
  // Only a desync needs the words.
  auto asked = [&] { return DescribeCall(call, a, b, v); };
  if (!Fill()) {
    if (demo_.CutShort) ReachCut();
    Desync("the game called " + asked() + " after the end of the demo");
  }
  const Entry e = cur_;
  const RawEntry raw{e.Op, e.A, e.B, e.V};
  if (e.Op == kOpQuit) {
    if (e.A != static_cast<std::int64_t>(call)) {
      Desync("the game called " + asked() + ", the demo holds " + DescribeEntry(raw) + " next");
    }
    have_cur_ = false;
    ++calls_;
    quit_pending_ = true;
    return;
  }
  if (!IsCallOp(e.Op) || CallOfOp(e.Op) != call) {
    Desync("the game called " + asked() + ", the demo holds " + DescribeEntry(raw) + " next");
  }
  const bool is_request = call == DemoCall::DelayMs || call == DemoCall::SetMousePosition ||
                          call == DemoCall::SetMouseHorizontalRange || call == DemoCall::SetMouseVerticalRange ||
                          call == DemoCall::SetVideoMode || call == DemoCall::SetDacColours;
  if (is_request && (e.A != a || e.B != b || e.V != v)) {
    Desync("the game called " + asked() + ", the demo holds " + DescribeEntry(raw) + " next");
  }
  switch (e.Op) {
    case kOpTick: {
      const std::int64_t tick = static_cast<std::int64_t>(tick_) + e.A;
      if (tick < std::numeric_limits<std::int32_t>::min() || tick > std::numeric_limits<std::int32_t>::max()) {
        throw DemoError(options_.Name + ": corrupted: the ticks leave 32 bits");
      }
      tick_ = static_cast<std::int32_t>(tick);
      break;
    }
    case kOpKeyNo: answer_key_ = false; break;
    case kOpKeyYes: answer_key_ = true; break;
    case kOpChar: answer_char_ = static_cast<std::uint8_t>(e.A); break;
    case kOpButtons:
    case kOpMouseX: answer_value_ = static_cast<std::int32_t>(e.A); break;
    default: break;
  }
  have_cur_ = false;
  ++calls_;
  // A long wait answered from the demo alone would leave the window
  // unserviced: now and then it is asked for its events (close, Esc).
  if (calls_ % kCallsBetweenServices == 0) Service();
}

// The game makes the call at which the recording was cut: the world must be
// as it was then.
void DemoPlayer::ReachCut() {
  if (sync_ && sync_() != demo_.FinalChecksum) {
    failed_ = true;
    failure_frame_ = frames_;
    failure_ = options_.Name + ": desync at the cut (frame " + std::to_string(frames_) + ", call " +
               std::to_string(calls_ + 1) + "): the state differs from the recording (world checksum " +
               Hex(sync_()) + ", recorded " + Hex(demo_.FinalChecksum) + ")";
    throw DemoDesync(frames_, failure_);
  }
  stopped_ = true;
  reached_cut_ = true;
  throw PlatformQuit(0);
}

void DemoPlayer::Service() {
  if (!options_.Pace) return;
  ToScreen([&] {
    if (const int signal = TakeEndSignal()) throw PlatformInterrupted(signal);
    while (screen_.KeyAvailable()) {
      if (screen_.ReadKeyChar() == 27) throw PlatformQuit(0);
    }
  });
}

template <typename F>
void DemoPlayer::ToScreen(F&& f) {
  try {
    f();
  } catch (const PlatformQuit&) {
    // The person watching closed the window: the replay stops here.
    stopped_ = true;
    throw;
  }
}

void DemoPlayer::EndIfQuit() {
  if (quit_pending_) {
    quit_pending_ = false;
    throw PlatformQuit(0);
  }
}

void DemoPlayer::PaceTo(std::int32_t tick) {
  // Longer idle stretches than this (a minute) are cut short.
  constexpr std::int64_t kMaxWaitTicks = 1093;
  ToScreen([&] {
    const std::int32_t now = screen_.TickCount();
    if (!paced_) {
      paced_ = true;
      pace_screen_base_ = now;
      pace_demo_base_ = tick;
      return;
    }
    const std::int64_t target = static_cast<std::int64_t>(tick) - pace_demo_base_;
    std::int64_t elapsed = static_cast<std::int64_t>(now) - pace_screen_base_;
    if (target - elapsed > kMaxWaitTicks) {
      pace_screen_base_ = static_cast<std::int32_t>(static_cast<std::int64_t>(now) - target + kMaxWaitTicks);
      elapsed = target - kMaxWaitTicks;
    }
    while (elapsed < target) {
      Service();
      screen_.DelayMs(1);
      elapsed = static_cast<std::int64_t>(screen_.TickCount()) - pace_screen_base_;
    }
  });
}

void DemoPlayer::CheckSync() {
  if (!Fill() || cur_.Op != kOpSync) return;
  const std::uint64_t recorded = cur_.V;
  have_cur_ = false;
  if (sync_ && sync_() != recorded) {
    std::string what = "the world differs from the recording";
    if (last_sync_frame_ >= 0) {
      what += " (it still agreed at frame " + std::to_string(last_sync_frame_) + ")";
    } else {
      what += " (at the first check)";
    }
    Desync(what, true);
  }
  last_sync_frame_ = frames_;
}

std::int32_t DemoPlayer::TickCount() {
  if (Passive()) return tick_;
  Take(DemoCall::TickCount);
  EndIfQuit();
  if (options_.Pace) PaceTo(tick_);
  return tick_;
}

void DemoPlayer::DelayMs(std::int32_t ms) {
  if (!Passive()) Take(DemoCall::DelayMs, ms);
  ToScreen([&] { screen_.DelayMs(ms); });
  EndIfQuit();
}

bool DemoPlayer::KeyAvailable() {
  if (Passive()) return false;
  Take(DemoCall::KeyAvailable);
  EndIfQuit();
  return answer_key_;
}

std::uint8_t DemoPlayer::ReadKeyChar() {
  if (Passive()) return 0;
  Take(DemoCall::ReadKeyChar);
  EndIfQuit();
  return answer_char_;
}

std::int32_t DemoPlayer::ReadMouseButtons() {
  if (Passive()) return 0;
  Take(DemoCall::ReadMouseButtons);
  EndIfQuit();
  return answer_value_;
}

std::int32_t DemoPlayer::ReadMouseX() {
  if (Passive()) return 0;
  Take(DemoCall::ReadMouseX);
  EndIfQuit();
  return answer_value_;
}

// The mouse requests are checked but not passed on: the screen's mouse is
// not the game's during a replay.
void DemoPlayer::SetMousePosition(std::int32_t x, std::int32_t y) {
  if (Passive()) return;
  Take(DemoCall::SetMousePosition, x, y);
  EndIfQuit();
}

void DemoPlayer::SetMouseHorizontalRange(std::int32_t min, std::int32_t max) {
  if (Passive()) return;
  Take(DemoCall::SetMouseHorizontalRange, min, max);
  EndIfQuit();
}

void DemoPlayer::SetMouseVerticalRange(std::int32_t min, std::int32_t max) {
  if (Passive()) return;
  Take(DemoCall::SetMouseVerticalRange, min, max);
  EndIfQuit();
}

void DemoPlayer::SetVideoMode(std::int32_t mode) {
  if (!Passive()) Take(DemoCall::SetVideoMode, mode);
  ToScreen([&] { screen_.SetVideoMode(mode); });
  EndIfQuit();
}

void DemoPlayer::SetDacColours(const DacColours& colours) {
  if (!Passive()) Take(DemoCall::SetDacColours, 0, 0, PaletteHash(colours));
  ToScreen([&] { screen_.SetDacColours(colours); });
  EndIfQuit();
}

void DemoPlayer::ShowScreen(const std::uint8_t* pixels) {
  if (Passive()) {
    ToScreen([&] { screen_.ShowScreen(pixels); });
    return;
  }
  Take(DemoCall::ShowScreen);
  ToScreen([&] { screen_.ShowScreen(pixels); });
  ++frames_;
  EndIfQuit();
  CheckSync();
  Service();
  if (options_.MaxFrames > 0 && frames_ >= options_.MaxFrames) {
    stopped_ = true;
    throw PlatformQuit(0);
  }
}

void DemoPlayer::Finish(std::uint64_t final_checksum) {
  if (stopped_) return;
  if (failed_) throw DemoDesync(failure_frame_, failure_);
  if (Fill()) {
    // Every recorded call that was not made.
    std::int64_t left = demo_.Calls - calls_;
    if (left < 1) left = 1;
    Desync("the game ended, the demo holds " + std::to_string(left) + " more call" + (left == 1 ? "" : "s") +
           " (next: " + DescribeEntry(RawEntry{cur_.Op, cur_.A, cur_.B, cur_.V}) + ")");
  }
  if (final_checksum != demo_.FinalChecksum) {
    failed_ = true;
    failure_frame_ = frames_;
    failure_ = options_.Name + ": desync at the end (frame " + std::to_string(frames_) +
               "): the final state differs from the recording (world checksum " + Hex(final_checksum) +
               ", recorded " + Hex(demo_.FinalChecksum) + ")";
    throw DemoDesync(frames_, failure_);
  }
}

}  // namespace dk
