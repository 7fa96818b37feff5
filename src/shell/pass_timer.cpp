/*
 * Turns phase markers into pass records and sums those up for one printed line. Each marker ends
 * the phase before it, and one at a pass's edge also stores the record, so the last phase is
 * counted first. Exclude must be called before the marker that ends the phase it belongs to, since
 * that marker subtracts the totals and resets them.
 */
#include "shell/pass_timer.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "shell/median.h"

namespace dk {

namespace {
constexpr std::string_view kFirstPhase = "Fireballs";
constexpr std::string_view kEndOfPlay = "End titles";

double CpuSecondsNow() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }
}  // namespace

PassTimes SummarisePasses(const std::vector<PassRecord>& passes) {
  PassTimes t;
  t.Passes = static_cast<std::int64_t>(passes.size());
  // Without passes the figures stay zero; max_element below would return the end, which must not
  // be dereferenced.
  if (passes.empty()) return t;
  std::vector<double> seconds, cpu;
  seconds.reserve(passes.size());
  cpu.reserve(passes.size());
  for (const PassRecord& p : passes) {
    seconds.push_back(p.Seconds);
    cpu.push_back(p.CpuSeconds);
  }
  t.MedianMs = MedianOf(seconds) * 1000;
  t.CpuMedianMs = MedianOf(cpu) * 1000;
  t.CpuWorstMs = *std::max_element(cpu.begin(), cpu.end()) * 1000;
  // Of equally long passes the first wins. The worst processor time above is sought separately and
  // may belong to another pass.
  const auto worst = std::max_element(passes.begin(), passes.end(),
                                      [](const PassRecord& a, const PassRecord& b) { return a.Seconds < b.Seconds; });
  t.WorstMs = worst->Seconds * 1000;
  t.WorstPass = (worst - passes.begin()) + 1;
  t.WorstPhase = std::string(worst->LongestPhase);
  t.WorstPhaseMs = worst->LongestPhaseSeconds * 1000;
  return t;
}

std::string FormatPassTimes(const PassTimes& t) {
  char buf[256];
  std::snprintf(buf, sizeof buf,
                "timedemo: passes=%lld median_ms=%.3f worst_ms=%.3f worst_pass=%lld worst_phase=\"%s\" "
                "worst_phase_ms=%.3f excluded_ms=%.3f cpu_median_ms=%.3f cpu_worst_ms=%.3f",
                static_cast<long long>(t.Passes), t.MedianMs, t.WorstMs, static_cast<long long>(t.WorstPass),
                t.WorstPhase.c_str(), t.WorstPhaseMs, t.ExcludedMs, t.CpuMedianMs, t.CpuWorstMs);
  return buf;
}

void PassTimer::AtPhase(std::string_view phase) {
  // The processor time only where a pass may begin or end: reading it costs
  // a call into the system.
  const bool edge = phase == kFirstPhase || phase == kEndOfPlay;
  Mark(phase, Clock::now(), edge ? CpuSecondsNow() : 0);
}

void PassTimer::Mark(std::string_view phase, Clock::time_point now, double cpu_seconds) {
  if (in_pass_) {
    const double spent = std::chrono::duration<double>(now - phase_start_ - excluded_phase_).count();
    // The empty name lets a pass's first phase in even when it took no measurable time.
    if (spent > current_.LongestPhaseSeconds || current_.LongestPhase.empty()) {
      current_.LongestPhase = phase_;
      current_.LongestPhaseSeconds = spent;
    }
    if (phase == kFirstPhase || phase == kEndOfPlay) {
      // Markers at 0, 10 and 35 ms with 5 ms excluded in the second phase give a pass of 30 ms and
      // a longest phase of 20.
      current_.Seconds = std::chrono::duration<double>(now - pass_start_ - excluded_pass_).count();
      current_.CpuSeconds = cpu_seconds - pass_cpu_start_ - std::chrono::duration<double>(excluded_pass_).count();
      // The excluded time is wall time, so a wait in it can exceed the processor time used.
      if (current_.CpuSeconds < 0) current_.CpuSeconds = 0;
      passes_.push_back(current_);
      in_pass_ = false;
    }
  }
  // Not an else: the same marker closes one pass and opens the next.
  if (phase == kFirstPhase) {
    in_pass_ = true;
    pass_start_ = now;
    pass_cpu_start_ = cpu_seconds;
    excluded_pass_ = Clock::duration::zero();
    current_ = PassRecord{};
  }
  phase_ = phase;
  phase_start_ = now;
  excluded_phase_ = Clock::duration::zero();
}

void PassTimer::Exclude(Clock::duration spent) {
  excluded_pass_ += spent;
  excluded_phase_ += spent;
  excluded_all_ += spent;
}

PassTimes PassTimer::Times() const {
  PassTimes t = SummarisePasses(passes_);
  t.ExcludedMs = std::chrono::duration<double, std::milli>(excluded_all_).count();
  return t;
}

}  // namespace dk
