// Playback: a platform that answers the game from a demo, checks every
// request and the world checksums against the recording, and says where the
// replay left it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/demo/demo_format.h"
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
class DemoPlayer : public Platform {
 public:
  DemoPlayer(const Demo& demo, Platform& screen, DemoPlayerOptions options = {});

  // Compared with the world checksums in the recording.
  void SetSyncChecksum(std::function<std::uint64_t()> checksum);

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
  struct Entry {
    std::uint8_t Op = 0;
    std::int64_t A = 0, B = 0;
    std::uint64_t V = 0;
  };
  bool Fill();
  void Take(DemoCall call, std::int64_t a = 0, std::int64_t b = 0, std::uint64_t v = 0);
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
  std::string_view stream_;
  std::size_t pos_ = 0;
  Entry cur_;
  bool have_cur_ = false;
  std::uint64_t repeats_left_ = 0;
  std::int32_t tick_ = 0;
  std::uint8_t answer_char_ = 0;
  std::int32_t answer_value_ = 0;
  bool answer_key_ = false;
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

}  // namespace dk
