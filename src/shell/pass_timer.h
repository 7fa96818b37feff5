// Times every pass of the frame loop and each of its phases, for the timing
// replay: how long the median pass and the worst pass took, and in which
// phase the worst pass spent most of its time. It listens to the phase
// markers; a pass runs from one "Fireballs" marker to the next, or to the
// marker that opens the end sequence. Work that belongs to the replay and
// not to the game (the demo's checks of the world) can be taken out.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "shell/game.h"

namespace dk {

// One pass: its length and its longest phase.
struct PassRecord {
  double Seconds = 0;
  double CpuSeconds = 0;  // processor time of the program during the pass
  std::string_view LongestPhase;  // a phase name: a literal of the game
  double LongestPhaseSeconds = 0;
};

struct PassTimes {
  std::int64_t Passes = 0;
  double MedianMs = 0;
  double WorstMs = 0;
  std::int64_t WorstPass = 0;  // counted from 1; 0 when there was none
  std::string WorstPhase;      // the worst pass's longest phase
  double WorstPhaseMs = 0;
  double ExcludedMs = 0;  // taken out of the passes in all
  // The same in processor time, which a busy machine's other programs do not
  // lengthen.
  double CpuMedianMs = 0;
  double CpuWorstMs = 0;
};

PassTimes SummarisePasses(const std::vector<PassRecord>& passes);
// "timedemo: passes=N median_ms=M worst_ms=W worst_pass=K worst_phase="P" worst_phase_ms=X excluded_ms=E
//  cpu_median_ms=C cpu_worst_ms=D"
std::string FormatPassTimes(const PassTimes& times);

// One of the session's phase observers (Observe) hands it every marker.
class PassTimer : public PhaseObserver {
 public:
  using Clock = std::chrono::steady_clock;

  // Every phase marker, in order.
  void AtPhase(std::string_view phase) override;
  // The same at a given moment and processor time in seconds (for tests).
  void Mark(std::string_view phase, Clock::time_point now, double cpu_seconds = 0);

  // Takes `spent` out of the phase (and the pass) now running.
  void Exclude(Clock::duration spent);

  // The complete passes so far; a pass still running is left out.
  const std::vector<PassRecord>& Passes() const { return passes_; }
  PassTimes Times() const;

 private:
  bool in_pass_ = false;
  Clock::time_point pass_start_{}, phase_start_{};
  double pass_cpu_start_ = 0;
  std::string_view phase_;
  Clock::duration excluded_pass_{}, excluded_phase_{}, excluded_all_{};
  PassRecord current_;
  std::vector<PassRecord> passes_;
};

}  // namespace dk
