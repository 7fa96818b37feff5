// Recording: a platform that wraps any other and passes every call through,
// writing down which call the game made, the arguments of its requests and
// the answers it took, each as its row in demo_calls.h says.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/demo/demo_calls.h"
#include "platform/demo/demo_format.h"
#include "platform/demo/demo_stream.h"
#include "platform/platform.h"

namespace dk {

// Wraps a platform and writes down everything the game takes from it.
class DemoRecorder : public CallRouter<DemoRecorder> {
 public:
  DemoRecorder(Platform& inner, std::uint64_t seed, std::vector<std::uint64_t> data_sums);

  // Writes `checksum()` after every `interval`-th picture, so a replay that
  // drifts is caught near where it happened.
  void SetSyncChecksum(std::function<std::uint64_t()> checksum, std::int64_t interval = kDemoSyncInterval);

  std::int64_t Frames() const { return frames_; }
  std::int64_t Calls() const { return calls_; }
  // Size of the stream so far (for tests of compactness).
  std::size_t StreamBytes() const;

  // The demo of everything recorded, with the state the run ended in.
  Demo Finish(std::uint64_t final_checksum);
  // For a run ended from outside, at a call the game was making (by a
  // signal, before the call; by the loss of the display, during it): the
  // demo of every call made before it, marked as cut short by `end_signal`
  // (0: the display went away), with `checksum`, the world the game had when
  // it made that call. A replay checks the world there and ends.
  Demo CutShort(int end_signal, std::uint64_t checksum) const;

 private:
  friend class CallRouter<DemoRecorder>;
  // Every call: passed through, then written down.
  template <DemoCall C, auto Method, typename... Args>
  auto Call(Args&&... args) {
    using Result = decltype((inner_.*Method)(args...));
    if constexpr (std::is_void_v<Result>) {
      Pass(C, [&] { (inner_.*Method)(args...); });
      Put(RequestEntry<C>(args...), true);
      if constexpr (Describe(C).OnReplay == Replay::Frame) Picture();
    } else {
      const Result answer = Pass(C, [&] { return (inner_.*Method)(args...); });
      Put(AnswerEntry(Describe(C), answer), true);
      return answer;
    }
  }
  template <typename F>
  auto Pass(DemoCall call, F&& f) -> decltype(f());
  DemoEntry AnswerEntry(const CallDescription& d, std::int64_t answer);
  void Picture();
  void Put(const DemoEntry& entry, bool repeatable);
  void FlushRun();

  Platform& inner_;
  std::uint64_t seed_;
  std::vector<std::uint64_t> data_sums_;
  std::function<std::uint64_t()> sync_;
  std::int64_t sync_interval_ = kDemoSyncInterval;
  std::vector<DemoEntry> entries_;
  DemoEntry last_;
  bool last_repeatable_ = false;
  std::int64_t run_ = 0;
  std::int32_t last_tick_ = 0;
  std::int64_t frames_ = 0;
  std::int64_t calls_ = 0;
  bool in_call_ = false;  // a call is passing through to the wrapped platform
};

// Runs the wrapped call. When the wrapped platform ends the run during it
// (window closed, frame limit), that is written down in place of the call, so
// a replay ends at the same call.
template <typename F>
auto DemoRecorder::Pass(DemoCall call, F&& f) -> decltype(f()) {
  struct InCall {
    bool& Flag;
    explicit InCall(bool& flag) : Flag(flag) { Flag = true; }
    ~InCall() { Flag = false; }
  } in_call(in_call_);
  try {
    ++calls_;
    return f();
  } catch (const PlatformQuit&) {
    Put(DemoEntry{static_cast<std::int64_t>(call), 0, demo_stream::kOpQuit}, false);
    if (Describe(call).OnReplay == Replay::Frame) ++frames_;
    throw;
  }
}

}  // namespace dk
