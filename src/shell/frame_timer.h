// Times a run picture by picture, for the timing replay. It wraps a platform
// and passes every call through.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace dk {

struct FrameTimes {
  std::int64_t Frames = 0;  // frames shown
  double Seconds = 0;       // from Start() to Stop()
  double Fps = 0;           // Frames / Seconds
  double MedianMs = 0;      // of the times between two pictures
  double WorstMs = 0;
};

// Summarises the times between pictures (in seconds, one per picture after
// the first) over a run of `seconds`.
FrameTimes SummariseFrameTimes(std::int64_t frames, double seconds, std::vector<double> gaps);
// "timedemo: frames=N seconds=S fps=F median_ms=M worst_ms=W"
std::string FormatFrameTimes(const FrameTimes& times);

class FrameTimer : public PlatformWrapper {
 public:
  using Clock = std::chrono::steady_clock;

  explicit FrameTimer(Platform& inner) : PlatformWrapper(inner) {}

  void Start() { start_ = Clock::now(); }
  void Stop() { stop_ = Clock::now(); }
  FrameTimes Times() const;

  void ShowScreen(const std::uint8_t* pixels) override;

 private:
  void Count();

  Clock::time_point start_{}, stop_{}, last_{};
  std::int64_t frames_ = 0;
  std::vector<double> gaps_;
};

}  // namespace dk
