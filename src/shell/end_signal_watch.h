// Ends the run at the first platform call after a signal to end was caught
// (base/end_signals.h), by throwing PlatformInterrupted from there. The
// outermost of the wrappers, so that the recorder and the frame output see a
// run that simply stopped after its last call.
#pragma once

#include <functional>
#include <utility>

#include "base/end_signals.h"
#include "platform/demo/demo_calls.h"
#include "platform/platform.h"

namespace dk {

// Every call of the door is watched: the router's overrides come from the
// one list of calls, so a call added to the door is watched with no line here.
class EndSignalWatch : public CallRouter<EndSignalWatch> {
 public:
  explicit EndSignalWatch(Platform& inner) : inner_(inner) {}

  // Called with the signal at the call where the run ends, before anything
  // else happens: the world and the recording are as the game left them.
  void SetOnEnd(std::function<void(int)> on_end) { on_end_ = std::move(on_end); }

 private:
  friend class CallRouter<EndSignalWatch>;

  template <DemoCall, auto kDoor, typename... Arguments>
  auto Call(Arguments&&... arguments) {
    Check();
    return (inner_.*kDoor)(std::forward<Arguments>(arguments)...);
  }

  void Check() {
    if (const int signal = TakeEndSignal()) {
      if (on_end_) on_end_(signal);
      throw PlatformInterrupted(signal);
    }
  }

  Platform& inner_;
  std::function<void(int)> on_end_;
};

}  // namespace dk
