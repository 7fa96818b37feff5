/*
 * Each call goes to the wrapped platform first and is written down only once it has returned,
 * because its answer is part of the entry. The call methods share one path: Pass makes the call
 * and counts it, then Put adds the encoded entry to stream_, folding equal neighbours into a
 * repeat count held in run_. That count stays outside the stream until another entry, Finish or
 * CutShort needs it, so stream_ alone can lag behind the calls made.
 */
#include "platform/demo/demo_recorder.h"

namespace dk {

using namespace demo_stream;

DemoRecorder::DemoRecorder(Platform& inner, std::uint64_t seed, std::vector<std::uint64_t> data_sums)
    : inner_(inner), seed_(seed), data_sums_(std::move(data_sums)) {}

void DemoRecorder::SetSyncChecksum(std::function<std::uint64_t()> checksum, std::int64_t interval) {
  sync_ = std::move(checksum);
  // An interval of zero or less falls back to the default, which also keeps the modulo in
  // ShowScreen from dividing by zero.
  sync_interval_ = interval > 0 ? interval : kDemoSyncInterval;
}

// run_ counts the repeats after the first entry: three equal calls are stored as the entry, then
// kOpRun with 2.
void DemoRecorder::FlushRun() {
  if (run_ > 0) {
    stream_.push_back(static_cast<char>(kOpRun));
    PutVarint(stream_, run_);
    run_ = 0;
  }
}

// Equality is judged on the encoded bytes, so both the call and its arguments or answer must
// match. An entry that is not repeatable also breaks the run, and the next call is written in
// full.
void DemoRecorder::Put(const std::string& entry, bool repeatable) {
  if (repeatable && last_repeatable_ && entry == last_) {
    ++run_;
    return;
  }
  FlushRun();
  stream_ += entry;
  last_ = entry;
  last_repeatable_ = repeatable;
}

// Runs the wrapped call. When the wrapped platform ends the run during it
// (window closed, frame limit), that is written down in place of the call, so
// a replay ends at the same call.
template <typename F>
auto DemoRecorder::Pass(DemoCall call, F&& f) -> decltype(f()) {
  // The destructor clears the flag on a normal return and on an exception alike. CutShort reads it
  // to tell whether the last counted call was completed.
  struct InCall {
    bool& Flag;
    explicit InCall(bool& flag) : Flag(flag) { Flag = true; }
    ~InCall() { Flag = false; }
  } in_call(in_call_);
  try {
    ++calls_;
    return f();
  } catch (const PlatformQuit&) {
    std::string entry = Entry1(kOpQuit);
    entry.push_back(static_cast<char>(call));
    Put(entry, false);
    // The exception skips the increment in ShowScreen, so the picture is counted here; the player
    // also counts the frame before it ends the run.
    if (call == DemoCall::ShowScreen) ++frames_;
    throw;
  }
}

std::int32_t DemoRecorder::TickCount() {
  const std::int32_t tick = Pass(DemoCall::TickCount, [&] { return inner_.TickCount(); });
  // Ticks are stored as differences, so a steady clock compresses: 100, 103, 106 become 100, 3, 3,
  // and the last is a repeat.
  Put(EntryZ(kOpTick, static_cast<std::int64_t>(tick) - last_tick_), true);
  last_tick_ = tick;
  return tick;
}

void DemoRecorder::DelayMs(std::int32_t ms) {
  Pass(DemoCall::DelayMs, [&] { inner_.DelayMs(ms); });
  Put(EntryZ(kOpDelay, ms), true);
}

bool DemoRecorder::KeyAvailable() {
  const bool available = Pass(DemoCall::KeyAvailable, [&] { return inner_.KeyAvailable(); });
  Put(Entry1(available ? kOpKeyYes : kOpKeyNo), true);
  return available;
}

std::uint8_t DemoRecorder::ReadKeyChar() {
  const std::uint8_t c = Pass(DemoCall::ReadKeyChar, [&] { return inner_.ReadKeyChar(); });
  std::string entry = Entry1(kOpChar);
  entry.push_back(static_cast<char>(c));
  Put(entry, true);
  return c;
}

std::int32_t DemoRecorder::ReadMouseButtons() {
  const std::int32_t b = Pass(DemoCall::ReadMouseButtons, [&] { return inner_.ReadMouseButtons(); });
  Put(EntryZ(kOpButtons, b), true);
  return b;
}

std::int32_t DemoRecorder::ReadMouseX() {
  const std::int32_t x = Pass(DemoCall::ReadMouseX, [&] { return inner_.ReadMouseX(); });
  Put(EntryZ(kOpMouseX, x), true);
  return x;
}

void DemoRecorder::SetMousePosition(std::int32_t x, std::int32_t y) {
  Pass(DemoCall::SetMousePosition, [&] { inner_.SetMousePosition(x, y); });
  Put(EntryZZ(kOpSetPosition, x, y), true);
}

void DemoRecorder::SetMouseHorizontalRange(std::int32_t min, std::int32_t max) {
  Pass(DemoCall::SetMouseHorizontalRange, [&] { inner_.SetMouseHorizontalRange(min, max); });
  Put(EntryZZ(kOpHRange, min, max), true);
}

void DemoRecorder::SetMouseVerticalRange(std::int32_t min, std::int32_t max) {
  Pass(DemoCall::SetMouseVerticalRange, [&] { inner_.SetMouseVerticalRange(min, max); });
  Put(EntryZZ(kOpVRange, min, max), true);
}

void DemoRecorder::SetVideoMode(std::int32_t mode) {
  Pass(DemoCall::SetVideoMode, [&] { inner_.SetVideoMode(mode); });
  Put(EntryZ(kOpVideo, mode), true);
}

void DemoRecorder::SetDacColours(const DacColours& colours) {
  Pass(DemoCall::SetDacColours, [&] { inner_.SetDacColours(colours); });
  std::string entry = Entry1(kOpDac);
  PutFixed(entry, PaletteHash(colours), 4);
  Put(entry, true);
}

void DemoRecorder::ShowScreen(const std::uint8_t* pixels) {
  Pass(DemoCall::ShowScreen, [&] { inner_.ShowScreen(pixels); });
  ++frames_;
  Put(Entry1(kOpShow), true);
  // The checksum must follow its picture's entry, since the player looks for it right after
  // replaying ShowScreen.
  if (sync_ && frames_ % sync_interval_ == 0) {
    std::string entry = Entry1(kOpSync);
    PutFixed(entry, sync_(), 8);
    Put(entry, false);
  }
}

Demo DemoRecorder::CutShort(int end_signal, std::uint64_t checksum) const {
  Demo demo;
  demo.Seed = seed_;
  demo.DataSums = data_sums_;
  demo.FinalChecksum = checksum;
  demo.Frames = frames_;
  // A call still under way (the display went away inside it) is not whole:
  // nothing of it is in the stream yet.
  demo.Calls = in_call_ ? calls_ - 1 : calls_;
  demo.Stream = stream_;
  // The pending repeats go into the copy only, leaving the recorder as it was.
  if (run_ > 0) {
    demo.Stream.push_back(static_cast<char>(kOpRun));
    PutVarint(demo.Stream, run_);
  }
  demo.CutShort = true;
  demo.EndSignal = end_signal;
  return demo;
}

Demo DemoRecorder::Finish(std::uint64_t final_checksum) {
  FlushRun();
  // With run_ already flushed, forgetting the last entry makes an equal later call start afresh.
  // Otherwise a second repeat count would follow the first, which the player rejects.
  last_.clear();
  last_repeatable_ = false;
  Demo demo;
  demo.Seed = seed_;
  demo.DataSums = data_sums_;
  demo.FinalChecksum = final_checksum;
  demo.Frames = frames_;
  demo.Calls = calls_;
  demo.Stream = stream_;
  return demo;
}

}  // namespace dk
