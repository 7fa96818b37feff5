// Every call of the platform door as a demo keeps it, described once: its
// name, whether the game asks something of the platform (a request, whose
// arguments a replay compares) or takes an answer from it (which a replay
// gives back), its entry byte in the call stream and its operands, each with
// how it is written and shown. The entry codec, the stream check, the
// messages, the recorder and the player all work from these rows; a new call
// of the door is a new row at the end (docs/DEMOS.md: its entry's bytes).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/platform.h"

namespace dk {

// One row a call, in the order of the enum DemoCall (whose numbers a stream
// keeps: append only):
//   X(Name, Result, (Parameters), (Arguments), Flow, Op, Replay, Operands...)
// Flow: Asks (a request) or Answers. Op: the call's entry byte (a Flag answer
// takes Op and Op + 1). Replay: what a replay does with the call besides
// taking its entry: nothing (Kept), pass it on to the screen (Shown), or pass
// it on as the frame's picture (Frame). Operands: what the entry keeps, one
// for each argument of a request or the one answer (an Operand below).
#define DK_DEMO_CALLS(X)                                                                                     \
  X(TickCount, std::int32_t, (), (), Answers, 1, Kept, TickStep)                                             \
  X(DelayMs, void, (std::int32_t ms), (ms), Asks, 2, Shown, Int)                                             \
  X(KeyAvailable, bool, (), (), Answers, 3, Kept, Flag)                                                      \
  X(ReadKeyChar, std::uint8_t, (), (), Answers, 5, Kept, Char)                                               \
  X(ReadMouseButtons, std::int32_t, (), (), Answers, 6, Kept, Buttons)                                       \
  X(ReadMouseX, std::int32_t, (), (), Answers, 7, Kept, MouseX)                                              \
  X(SetMousePosition, void, (std::int32_t x, std::int32_t y), (x, y), Asks, 8, Kept, Int, Int)               \
  X(SetMouseHorizontalRange, void, (std::int32_t min, std::int32_t max), (min, max), Asks, 9, Kept, RangeEnd, \
    RangeEnd)                                                                                                \
  X(SetMouseVerticalRange, void, (std::int32_t min, std::int32_t max), (min, max), Asks, 10, Kept, Int, Int) \
  X(SetVideoMode, void, (std::int32_t mode), (mode), Asks, 11, Shown, Mode)                                  \
  X(SetDacColours, void, (const DacColours& colours), (colours), Asks, 12, Shown, Palette)                   \
  X(ShowScreen, void, (const std::uint8_t* pixels), (pixels), Asks, 13, Frame, Picture)

// The calls, numbered from 1 in the order of the rows.
enum class DemoCall : std::uint8_t {
  None = 0,
#define DK_DEMO_CALL_ENUM(Name, ...) Name,
  DK_DEMO_CALLS(DK_DEMO_CALL_ENUM)
#undef DK_DEMO_CALL_ENUM
};

// What an operand is, how the stream writes it and how a message shows it.
enum class Operand : std::uint8_t {
  None,      // no operand
  Int,       // a 32-bit number, signed varint, shown in decimal
  RangeEnd,  // an end of the mouse's horizontal range, as Int: the ReadMouseX answers after it lie within
  Mode,      // a video mode, as Int, shown in hex (0x13)
  Palette,   // the 768 colour bytes, kept as their 32-bit FNV-1a in 4 bytes, shown as "palette xxxxxxxx"
  Picture,   // the pixels: nothing of them is kept
  // The answers:
  TickStep,  // this TickCount answer minus the one before (the first from 0), signed varint, never negative
  Buttons,   // the buttons held, as Int: a mask of three buttons
  MouseX,    // a mouse position, as Int: within the range the game set
  Flag,      // a truth, in the entry byte: Op for false, Op + 1 for true
  Char,      // a character, one byte
};
constexpr bool IsAnswer(Operand o) { return o >= Operand::TickStep; }
// Kept as a number in the entry (not in its byte, not dropped).
constexpr bool IsKept(Operand o) { return o != Operand::None && o != Operand::Picture && o != Operand::Flag; }

enum class Flow : std::uint8_t { Asks, Answers };
enum class Replay : std::uint8_t { Kept, Shown, Frame };

struct CallDescription {
  DemoCall Call = DemoCall::None;
  const char* Name = "?";
  Flow Direction = Flow::Asks;
  std::uint8_t Op = 0;
  Replay OnReplay = Replay::Kept;
  std::array<Operand, 2> Operands{};

  constexpr int KeptOperands() const { return (IsKept(Operands[0]) ? 1 : 0) + (IsKept(Operands[1]) ? 1 : 0); }
  constexpr bool HasFlag() const { return Operands[0] == Operand::Flag; }
};

inline constexpr auto kDemoCalls = [] {
  using enum Operand;
  using enum Flow;
  using enum Replay;
  return std::array{
#define DK_DEMO_CALL_ROW(Name, Result, Parameters, Arguments, FlowOf, OpOf, ReplayOf, ...) \
  CallDescription{DemoCall::Name, #Name, FlowOf, OpOf, ReplayOf, {__VA_ARGS__}},
      DK_DEMO_CALLS(DK_DEMO_CALL_ROW)
#undef DK_DEMO_CALL_ROW
  };
}();
inline constexpr std::size_t kDemoCallCount = kDemoCalls.size();

// Each row's signature is the door's (the call may be declared in a base of
// Platform: its member pointer converts).
#define DK_DEMO_CALL_SIGNATURE(Name, Result, Parameters, ...) \
  inline constexpr Result (Platform::*kDoorOf##Name) Parameters = &Platform::Name;
DK_DEMO_CALLS(DK_DEMO_CALL_SIGNATURE)
#undef DK_DEMO_CALL_SIGNATURE

constexpr const CallDescription& Describe(DemoCall call) { return kDemoCalls[static_cast<std::size_t>(call) - 1]; }

// The entries that are not calls, after the calls' bytes in use today; a new
// call takes a byte after kOpRun, so older streams keep their numbers.
namespace demo_stream {
enum Op : std::uint8_t {
  kOpSync = 14,  // 8 bytes: the world checksum after the picture before
  kOpQuit = 15,  // one byte: the call during which the platform ended the run
  kOpRun = 16,   // varint n >= 1: the entry before happens n more times
};
}  // namespace demo_stream

// The entry bytes: for each, the call it writes down (None: not a call) and,
// for a Flag answer, the answer it stands for.
struct OpMeaning {
  DemoCall Call = DemoCall::None;
  bool Flag = false;
};
inline constexpr std::array<OpMeaning, 256> kOpMeanings = [] {
  std::array<OpMeaning, 256> ops{};
  for (const CallDescription& d : kDemoCalls) {
    ops[d.Op] = {d.Call, false};
    if (d.HasFlag()) ops[d.Op + 1] = {d.Call, true};
  }
  return ops;
}();

// The rows are in the order of the enum, no two calls share an entry byte,
// and no call takes one of the other entries' bytes.
inline constexpr bool kDemoCallsAreSound = [] {
  std::array<int, 256> users{};
  for (std::size_t i = 0; i < kDemoCallCount; ++i) {
    const CallDescription& d = kDemoCalls[i];
    if (static_cast<std::size_t>(d.Call) != i + 1 || d.Op == 0) return false;
    ++users[d.Op];
    if (d.HasFlag()) ++users[d.Op + 1];
    // An answer has one operand, of an answer's kind; a request none of those.
    const bool answers = d.Direction == Flow::Answers;
    if (answers != IsAnswer(d.Operands[0]) || IsAnswer(d.Operands[1]) || (answers && d.Operands[1] != Operand::None)) {
      return false;
    }
  }
  for (int op : {demo_stream::kOpSync, demo_stream::kOpQuit, demo_stream::kOpRun}) ++users[op];
  for (int n : users) {
    if (n > 1) return false;
  }
  return true;
}();
static_assert(kDemoCallsAreSound, "DK_DEMO_CALLS: rows out of order, an entry byte taken twice, or operands that "
                                  "do not fit the call's flow");

// A platform whose every call goes to
// `Derived::Call<DemoCall::Name, &Platform::Name>(arguments)`: the one list of
// overrides of the recorder and the player, made from the rows.
template <typename Derived>
class CallRouter : public Platform {
 public:
#define DK_DEMO_CALL_ROUTE(Name, Result, Parameters, Arguments, ...) \
  Result Name Parameters final {                                     \
    return static_cast<Derived&>(*this).template Call<DemoCall::Name, &Platform::Name> Arguments; \
  }
  DK_DEMO_CALLS(DK_DEMO_CALL_ROUTE)
#undef DK_DEMO_CALL_ROUTE
};

}  // namespace dk
