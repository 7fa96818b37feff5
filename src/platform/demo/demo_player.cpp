#include "platform/demo/demo_player.h"

#include "base/end_signals.h"
#include "base/hex.h"

#include <limits>

namespace dk {

using namespace demo_stream;

DemoPlayer::DemoPlayer(const Demo& demo, Platform& screen, DemoPlayerOptions options)
    : demo_(demo), screen_(screen), options_(std::move(options)) {}

void DemoPlayer::SetSyncChecksum(std::function<std::uint64_t()> checksum) { sync_ = std::move(checksum); }

// Makes cur_ the next recorded entry, unless the stream has ended.
bool DemoPlayer::Fill() {
  if (have_cur_) return true;
  if (repeats_left_ > 0) {
    --repeats_left_;
    have_cur_ = true;
    return true;
  }
  const std::vector<DemoEntry>& entries = demo_.Entries;
  if (next_ >= entries.size()) return false;
  cur_ = entries[next_++];
  if (cur_.Op == kOpRun) throw DemoError(options_.Name + ": corrupted: a repeat count follows nothing repeatable");
  if (next_ < entries.size() && entries[next_].Op == kOpRun && CallOf(cur_) != DemoCall::None) {
    repeats_left_ = entries[next_++].A;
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

// Takes the next recorded entry for `call`; a request's must keep what
// `asked` keeps. An answer is left in answer_ (and the clock in tick_). When
// the recorded run ended in this call, quit_pending_ is set: the caller does
// the call's side effects, then EndIfQuit ends the run the same way.
void DemoPlayer::Take(DemoCall call, const DemoEntry& asked) {
  const CallDescription& d = Describe(call);
  // Only a desync needs the words.
  auto asked_words = [&] { return DescribeCall(call, asked.A, asked.B); };
  if (!Fill()) {
    if (demo_.CutShort) ReachCut();
    Desync("the game called " + asked_words() + " after the end of the demo");
  }
  const DemoEntry e = cur_;
  if (e.Op == kOpQuit) {
    if (e.A != static_cast<std::int64_t>(call)) {
      Desync("the game called " + asked_words() + ", the demo holds " + DescribeEntry(e) + " next");
    }
    have_cur_ = false;
    ++calls_;
    quit_pending_ = true;
    return;
  }
  if (CallOf(e) != call || (d.Direction == Flow::Asks && (e.A != asked.A || e.B != asked.B))) {
    Desync("the game called " + asked_words() + ", the demo holds " + DescribeEntry(e) + " next");
  }
  switch (d.Operands[0]) {
    case Operand::TickStep: {
      const std::int64_t tick = static_cast<std::int64_t>(tick_) + e.A;
      if (tick < std::numeric_limits<std::int32_t>::min() || tick > std::numeric_limits<std::int32_t>::max()) {
        throw DemoError(options_.Name + ": corrupted: the ticks leave 32 bits");
      }
      tick_ = static_cast<std::int32_t>(tick);
      answer_ = tick_;
      break;
    }
    case Operand::Flag: answer_ = kOpMeanings[e.Op].Flag ? 1 : 0; break;
    default: answer_ = e.A; break;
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
  const auto recorded = static_cast<std::uint64_t>(cur_.A);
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

// After a picture: the world checked where the recording holds a checksum,
// and the replay's end at MaxFrames.
void DemoPlayer::AfterPicture() {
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
           " (next: " + DescribeEntry(cur_) + ")");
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
