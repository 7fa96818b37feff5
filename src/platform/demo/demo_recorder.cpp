#include "platform/demo/demo_recorder.h"

#include <limits>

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

std::size_t DemoRecorder::StreamBytes() const { return Encode(CutShort(0, 0).Entries).size(); }

void DemoRecorder::FlushRun() {
  if (run_ > 0) {
    entries_.push_back(DemoEntry{run_, 0, kOpRun});
    run_ = 0;
  }
}

void DemoRecorder::Put(const DemoEntry& entry, bool repeatable) {
  if (repeatable && last_repeatable_ && entry == last_ && run_ < kMaxCount) {
    ++run_;
    return;
  }
  FlushRun();
  entries_.push_back(entry);
  last_ = entry;
  last_repeatable_ = repeatable;
}

// An answer as its row keeps it: a truth in the entry byte, a tick count as
// the step from the one before, anything else as it is.
DemoEntry DemoRecorder::AnswerEntry(const CallDescription& d, std::int64_t answer) {
  DemoEntry e;
  e.Op = d.Op;
  switch (d.Operands[0]) {
    case Operand::Flag: e.Op = static_cast<std::uint8_t>(d.Op + (answer != 0 ? 1 : 0)); break;
    case Operand::TickStep:
      e.A = answer - last_tick_;
      last_tick_ = static_cast<std::int32_t>(answer);
      break;
    default: e.A = answer; break;
  }
  return e;
}

// After a picture: the world checksum, every sync_interval_ frames.
void DemoRecorder::Picture() {
  ++frames_;
  if (sync_ && frames_ % sync_interval_ == 0) Put(DemoEntry{static_cast<std::int64_t>(sync_()), 0, kOpSync}, false);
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
  demo.Entries = entries_;
  if (run_ > 0) demo.Entries.push_back(DemoEntry{run_, 0, kOpRun});
  demo.CutShort = true;
  demo.EndSignal = end_signal;
  return demo;
}

Demo DemoRecorder::Finish(std::uint64_t final_checksum) {
  FlushRun();
  last_ = DemoEntry{};
  last_repeatable_ = false;
  Demo demo;
  demo.Seed = seed_;
  demo.DataSums = data_sums_;
  demo.FinalChecksum = final_checksum;
  demo.Frames = frames_;
  demo.Calls = calls_;
  demo.Entries = entries_;
  return demo;
}

}  // namespace dk
