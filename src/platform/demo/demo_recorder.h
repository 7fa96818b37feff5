// Recording: a platform that wraps any other and passes every call through,
// writing down which call the game made, the arguments of its requests and
// the answers it took.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/demo/demo_format.h"
#include "platform/platform.h"

namespace dk {

// Wraps a platform and writes down everything the game takes from it.
class DemoRecorder : public Platform {
 public:
  DemoRecorder(Platform& inner, std::uint64_t seed, std::vector<std::uint64_t> data_sums);

  // Writes `checksum()` after every `interval`-th picture, so a replay that
  // drifts is caught near where it happened.
  void SetSyncChecksum(std::function<std::uint64_t()> checksum, std::int64_t interval = kDemoSyncInterval);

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
  // Size of the stream so far (for tests of compactness).
  std::size_t StreamBytes() const { return stream_.size(); }

  // The demo of everything recorded, with the state the run ended in.
  Demo Finish(std::uint64_t final_checksum);
  // For a run ended from outside, at a call the game was making (by a
  // signal, before the call; by the loss of the display, during it): the
  // demo of every call made before it, marked as cut short by `end_signal`
  // (0: the display went away), with `checksum`, the world the game had when
  // it made that call. A replay checks the world there and ends.
  Demo CutShort(int end_signal, std::uint64_t checksum) const;

 private:
  template <typename F>
  auto Pass(DemoCall call, F&& f) -> decltype(f());
  void Put(const std::string& entry, bool repeatable);
  void FlushRun();

  Platform& inner_;
  std::uint64_t seed_;
  std::vector<std::uint64_t> data_sums_;
  std::function<std::uint64_t()> sync_;
  std::int64_t sync_interval_ = kDemoSyncInterval;
  std::string stream_;
  std::string last_;
  bool last_repeatable_ = false;
  std::uint64_t run_ = 0;
  std::int32_t last_tick_ = 0;
  std::int64_t frames_ = 0;
  std::int64_t calls_ = 0;
  bool in_call_ = false;  // a call is passing through to the wrapped platform
};

}  // namespace dk
