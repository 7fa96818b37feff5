// Playback: a platform that answers the game from a demo, checks every
// request and the world checksums against the recording, and says where the
// replay left it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/demo/demo_calls.h"
#include "platform/demo/demo_format.h"
#include "platform/demo/demo_stream.h"
#include "platform/platform.h"

namespace dk {

// The replay does not follow the recording. Thrown by the player as a
// PlatformQuit with exit code 1, so the run still ends through the game's
// shut-down and the message reaches the user.
class DemoDesync : public PlatformQuit {
 public:
  DemoDesync(std::int64_t frame, std::string message) : PlatformQuit(1, std::move(message)), frame_(frame) {}
  // Frames shown before the replay left the recording.
  std::int64_t Frame() const { return frame_; }

 private:
  std::int64_t frame_;
};

struct DemoPlayerOptions {
  // Name of the demo in messages (usually its path).
  std::string Name = "demo";
  // Keep to the recorded pace: wait on the screen's clock until it has
  // caught up with the recorded ticks, and stop at Esc on the screen's
  // keyboard. For watching; a timing run leaves it off.
  bool Pace = false;
  // End the replay (exit 0) after this many frames; 0: no limit.
  std::int64_t MaxFrames = 0;
};

// Answers the game from a demo. Requests without an answer (the delay, the
// video mode, the palette, the picture) go on to `screen`, which shows them;
// the screen's own input is not used. The demo must outlive the player.
class DemoPlayer : public CallRouter<DemoPlayer> {
 public:
  DemoPlayer(const Demo& demo, Platform& screen, DemoPlayerOptions options = {});

  // Compared with the world checksums in the recording.
  void SetSyncChecksum(std::function<std::uint64_t()> checksum);

  std::int64_t Frames() const { return frames_; }
  std::int64_t Calls() const { return calls_; }
  // The replay was ended before the end of the demo: the screen quit (window
  // closed, Esc while pacing) or MaxFrames was reached; or the game made the
  // call at which a demo cut short ends, in the state recorded there
  // (ReachedCut; in another state that is a desync).
  bool Stopped() const { return stopped_; }
  bool ReachedCut() const { return reached_cut_; }
  // True once every recorded call has been made.
  bool AtEnd();

  // After the run: throws the DemoDesync found during it, or one for calls
  // the game never made, or for a final state other than the recorded one.
  // Does nothing after Stopped().
  void Finish(std::uint64_t final_checksum);

 private:
  friend class CallRouter<DemoPlayer>;
  // Every call, as its row says: a request is compared with the recorded one
  // and, when the replay shows it, passed on to the screen; an answer is
  // given from the demo. The mouse requests are checked but not passed on:
  // the screen's mouse is not the game's during a replay.
  template <DemoCall C, auto Method, typename... Args>
  auto Call(Args&&... args) {
    constexpr const CallDescription& d = Describe(C);
    using Result = decltype((screen_.*Method)(args...));
    if constexpr (std::is_void_v<Result>) {
      auto show = [&] { (screen_.*Method)(args...); };
      if constexpr (d.OnReplay == Replay::Frame) {
        if (Passive()) return ToScreen(show);
        Take(C, RequestEntry<C>(args...));
        ToScreen(show);
        AfterPicture();
      } else {
        if (Passive() && d.OnReplay == Replay::Kept) return;
        if (!Passive()) Take(C, RequestEntry<C>(args...));
        if constexpr (d.OnReplay == Replay::Shown) ToScreen(show);
        EndIfQuit();
      }
    } else {
      // A stopped replay answers with the clock where it stopped, and nothing else.
      if (Passive()) return static_cast<Result>(d.Operands[0] == Operand::TickStep ? tick_ : 0);
      Take(C, DemoEntry{});
      EndIfQuit();
      if constexpr (d.Operands[0] == Operand::TickStep) {
        if (options_.Pace) PaceTo(tick_);
      }
      return static_cast<Result>(answer_);
    }
  }
  bool Fill();
  void Take(DemoCall call, const DemoEntry& asked);
  void AfterPicture();
  void EndIfQuit();
  [[noreturn]] void ReachCut();
  // While pacing: ends the replay at Esc on the screen's keyboard, at the
  // window's close, or at a signal to end.
  void Service();
  static constexpr std::int64_t kCallsBetweenServices = 4096;
  [[noreturn]] void Desync(const std::string& what, bool call_done = false);
  void CheckSync();
  void PaceTo(std::int32_t tick);
  template <typename F>
  void ToScreen(F&& f);
  bool Passive() const { return stopped_ || failed_; }

  const Demo& demo_;
  Platform& screen_;
  DemoPlayerOptions options_;
  std::function<std::uint64_t()> sync_;
  std::size_t next_ = 0;  // the entry after cur_
  DemoEntry cur_;
  bool have_cur_ = false;
  std::int64_t repeats_left_ = 0;
  std::int32_t tick_ = 0;
  std::int64_t answer_ = 0;
  std::int64_t frames_ = 0;
  std::int64_t calls_ = 0;
  std::int64_t last_sync_frame_ = -1;
  bool quit_pending_ = false;
  bool stopped_ = false;
  bool reached_cut_ = false;
  bool failed_ = false;
  std::string failure_;
  std::int64_t failure_frame_ = 0;
  bool paced_ = false;
  std::int32_t pace_screen_base_ = 0;
  std::int32_t pace_demo_base_ = 0;
};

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

}  // namespace dk
