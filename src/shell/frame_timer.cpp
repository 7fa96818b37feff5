/*
 * Stamps the clock after each picture has gone through the inner platform and summarises the gaps
 * between stamps. The frame rate comes from Start and Stop instead, so both must be called before
 * Times.
 */
#include "shell/frame_timer.h"

#include <algorithm>
#include <cstdio>

#include "shell/median.h"

namespace dk {

FrameTimes SummariseFrameTimes(std::int64_t frames, double seconds, std::vector<double> gaps) {
  FrameTimes t;
  t.Frames = frames;
  t.Seconds = seconds;
  t.Fps = seconds > 0 ? static_cast<double>(frames) / seconds : 0;
  // Fewer than two pictures leave no gap, and the median and worst stay 0.
  if (!gaps.empty()) {
    t.MedianMs = MedianOf(gaps) * 1000;
    t.WorstMs = *std::max_element(gaps.begin(), gaps.end()) * 1000;
  }
  return t;
}

std::string FormatFrameTimes(const FrameTimes& t) {
  char buf[160];
  std::snprintf(buf, sizeof buf, "timedemo: frames=%lld seconds=%.3f fps=%.1f median_ms=%.3f worst_ms=%.3f",
                static_cast<long long>(t.Frames), t.Seconds, t.Fps, t.MedianMs, t.WorstMs);
  return buf;
}

FrameTimes FrameTimer::Times() const {
  const double seconds = std::chrono::duration<double>(stop_ - start_).count();
  return SummariseFrameTimes(frames_, seconds, gaps_);
}

void FrameTimer::ShowScreen(const std::uint8_t* pixels) {
  // A picture that ends the run (a frame limit, the end of a demo) counts too.
  try {
    Inner().ShowScreen(pixels);
  } catch (...) {
    Count();
    throw;
  }
  Count();
}

void FrameTimer::Count() {
  const Clock::time_point now = Clock::now();
  // The first picture has nothing before it: 4 pictures give 3 gaps.
  if (frames_ > 0) gaps_.push_back(std::chrono::duration<double>(now - last_).count());
  last_ = now;
  ++frames_;
}

}  // namespace dk
