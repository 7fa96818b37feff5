// The frame-pace governor. The game advances a fixed step per pass of its
// loop, balanced for the machines of its day; on a modern one the loop runs
// many times faster and so does every rule. The governor gives each pass of
// the frame loop and of the end sequence at least 1/N of a second: the delay
// the game makes once a pass (kPassDelayMs) becomes a sleep until the pass's
// deadline. It is pure arithmetic on the platform's clock, so the window, the
// headless harness's virtual clock and any later platform share it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "platform/platform.h"

namespace dk {

inline constexpr int kMinPassesPerSecond = 10;
inline constexpr int kMaxPassesPerSecond = 1000;
// The pace of a game in the window when no other is asked for.
inline constexpr int kDefaultWindowPassesPerSecond = 30;

class FramePace {
 public:
  // Passes a second, kMinPassesPerSecond to kMaxPassesPerSecond; 0 for no
  // governor (every delay as long as asked, as fast as the machine goes).
  explicit FramePace(int passes_per_second = 0);

  int PassesPerSecond() const { return passes_per_second_; }

  // How long the platform sleeps, in microseconds, for DelayMs(ms) asked at
  // `now_us` on its clock. A pass delay sleeps until the pass's deadline and
  // at least the ms asked for; deadlines lie exactly 1/N s apart, so the
  // average is N passes a second without drift. A pass late by more than one
  // period, or a clock gone back by more than one, starts the schedule again
  // from its wake-up instead of racing to catch up. The first pass delay
  // starts the schedule with a whole period. Every other delay, and every
  // delay without a governor, is as long as asked.
  std::int64_t SleepUs(std::int64_t now_us, std::int32_t ms);

 private:
  static constexpr std::int64_t kMicrosPerSecond = 1'000'000;

  // The end of the pass `pass` passes after the anchor.
  std::int64_t Deadline(std::int64_t pass) const;

  int passes_per_second_;
  bool scheduled_ = false;
  std::int64_t anchor_us_ = 0;
  std::int64_t pass_ = 0;
};

inline FramePace::FramePace(int passes_per_second) : passes_per_second_(passes_per_second) {
  if (passes_per_second != 0 &&
      (passes_per_second < kMinPassesPerSecond || passes_per_second > kMaxPassesPerSecond)) {
    throw std::invalid_argument("a pace of " + std::to_string(passes_per_second) + " passes a second is outside " +
                                std::to_string(kMinPassesPerSecond) + " to " + std::to_string(kMaxPassesPerSecond));
  }
}

inline std::int64_t FramePace::Deadline(std::int64_t pass) const {
  // Rounded up to the microsecond: never a pass shorter than 1/N s.
  return anchor_us_ + (pass * kMicrosPerSecond + passes_per_second_ - 1) / passes_per_second_;
}

inline std::int64_t FramePace::SleepUs(std::int64_t now_us, std::int32_t ms) {
  const std::int64_t asked = std::int64_t{std::max(ms, 0)} * 1000;
  if (passes_per_second_ == 0 || ms != kPassDelayMs) return asked;
  if (!scheduled_) {
    // The first pass delay: this pass is taken to have begun now.
    scheduled_ = true;
    anchor_us_ = now_us;
    pass_ = 1;
    return std::max(asked, Deadline(1) - now_us);
  }
  const std::int64_t deadline = Deadline(pass_ + 1);
  const std::int64_t earliest = now_us + asked;
  const bool overran = earliest > Deadline(pass_ + 2);
  const bool clock_went_back = now_us < Deadline(pass_ - 1);
  if (overran || clock_went_back) {
    anchor_us_ = earliest;
    pass_ = 0;
    return asked;
  }
  ++pass_;
  return std::max(asked, deadline - now_us);
}

}  // namespace dk
