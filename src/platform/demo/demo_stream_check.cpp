// The call stream read whole and checked: its syntax, the answers no platform
// gives (each by its operand's kind), and the counts the header must match.
#include <algorithm>
#include <limits>

#include "platform/demo/demo_format.h"
#include "platform/demo/demo_stream.h"

namespace dk {

using namespace demo_stream;

namespace {

// Equal calls in a row at most. The title screen of a real run polls far
// fewer times (the window naps between polls, the harness gives up after
// two million); a crafted wait of billions would hold the replay for hours.
constexpr std::int64_t kMaxEqualRun = std::int64_t{1} << 22;

bool IsFrame(DemoCall call) { return call != DemoCall::None && Describe(call).OnReplay == Replay::Frame; }

}  // namespace

DemoStream DecodeDemoStream(std::string_view s) {
  DemoStream out;
  std::int64_t& frames = out.Frames;
  std::int64_t& calls = out.Calls;
  std::int64_t tick = 0;
  DemoEntry base;  // the entry a repeat count applies to
  bool can_repeat = false, after_picture = false;
  // The mouse driver's range: its start-up one until the game sets another.
  std::int64_t mouse_min = 0, mouse_max = 639;
  // The latest run of equal calls, however it is written down.
  DemoEntry same;
  std::int64_t same_count = 0, same_frame = 0, same_call = 0;
  auto refuse = [](std::int64_t frame, std::int64_t call, const std::string& what) {
    throw DemoError("corrupted: at frame " + std::to_string(frame) + " (call " + std::to_string(call) + "): " + what);
  };
  std::size_t pos = 0;
  while (pos < s.size()) {
    const std::size_t start = pos;
    const DemoEntry e = GetEntry(s, pos);
    const DemoCall call = CallOf(e);
    if (call != DemoCall::None) {
      if (same_count > 0 && e == same) {
        ++same_count;
      } else {
        same = e;
        same_count = 1;
        same_frame = frames;
        same_call = calls + 1;
      }
    } else if (e.Op == kOpRun && can_repeat) {
      same_count += e.A;
    } else {
      same_count = 0;
    }
    if (same_count > kMaxEqualRun) {
      refuse(same_frame, same_call,
             "more than " + std::to_string(kMaxEqualRun) + " equal " + DemoCallName(CallOf(same)) +
                 " calls in a row, far more than any game makes");
    }
    // An answer that no platform gives, which the game would take as it is;
    // and the range that the mouse positions after it must keep to.
    if (call != DemoCall::None) {
      const CallDescription& d = Describe(call);
      switch (d.Operands[0]) {
        case Operand::TickStep:
          if (e.A < 0) refuse(frames, calls + 1, "the tick count goes back by " + std::to_string(-e.A));
          break;
        case Operand::Buttons:
          if (e.A < 0 || e.A > 7) {
            refuse(frames, calls + 1, "the mouse buttons " + std::to_string(e.A) + " are not a mask of three buttons");
          }
          break;
        case Operand::MouseX:
          if (e.A < mouse_min || e.A > mouse_max) {
            refuse(frames, calls + 1,
                   "the mouse position " + std::to_string(e.A) + " is outside the range " + std::to_string(mouse_min) +
                       ".." + std::to_string(mouse_max) + " the game set");
          }
          break;
        case Operand::RangeEnd:
          mouse_min = std::min<std::int64_t>(e.A, e.B);
          mouse_max = std::max<std::int64_t>(e.A, e.B);
          break;
        default: break;
      }
    }
    const bool base_is_picture = IsFrame(CallOf(base));
    if (e.Op == kOpRun) {
      if (!can_repeat) StreamFault(start, "a repeat count follows nothing repeatable");
      const std::int64_t n = e.A;
      if (CallOf(base) != DemoCall::None && Describe(CallOf(base)).Operands[0] == Operand::TickStep && base.A != 0) {
        const std::int64_t step = base.A < 0 ? -base.A : base.A;
        if (n > kTickSpan / step) StreamFault(start, "the ticks leave 32 bits");
        tick += base.A * n;
      }
      calls += n;
      if (base_is_picture) frames += n;
      can_repeat = false;  // two counts in a row are never written
    } else if (e.Op == kOpSync) {
      if (!after_picture) StreamFault(start, "a world checksum does not follow a picture");
      can_repeat = false;
    } else if (e.Op == kOpQuit) {
      ++calls;
      if (IsFrame(static_cast<DemoCall>(e.A))) ++frames;
      can_repeat = false;
    } else {
      const CallDescription& d = Describe(call);
      ++calls;
      if (IsFrame(call)) ++frames;
      if (d.Operands[0] == Operand::TickStep) tick += e.A;
      base = e;
      can_repeat = true;
    }
    if (tick < std::numeric_limits<std::int32_t>::min() || tick > std::numeric_limits<std::int32_t>::max()) {
      StreamFault(start, "the ticks leave 32 bits");
    }
    if (calls > kMaxCount || frames > kMaxCount) StreamFault(start, "too many calls");
    after_picture = IsFrame(call) || (e.Op == kOpRun && base_is_picture);
    out.Entries.push_back(e);
  }
  return out;
}

}  // namespace dk
