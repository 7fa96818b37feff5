#include "platform/pc/emulated_pc.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace dk {
namespace {

constexpr std::int64_t kMs = 1000;

// A host on a virtual clock that moves only while the PC waits; its events
// are handed over by the first pump at or after their time.
class FakeHost final : public EmulatedPc {
 public:
  explicit FakeHost(PcSettings settings = {}) : EmulatedPc(settings) {}

  void At(std::int64_t us, std::function<void(FakeHost&)> event) { events_.push_back({us, std::move(event)}); }
  void SetDacColours(const DacColours&) override {}

  std::int64_t now_us = 0;
  std::vector<std::int64_t> waits;
  int shown = 0;

 private:
  std::int64_t HostNowUs() override { return now_us; }
  void HostWait(std::int64_t us) override {
    waits.push_back(us);
    now_us += us;
  }
  void HostPump() override {
    for (auto& [at, event] : events_) {
      if (event && at <= now_us) std::exchange(event, nullptr)(*this);
    }
  }
  void HostSetVideoMode(std::int32_t) override {}
  void HostShowScreen(const std::uint8_t*) override { ++shown; }

  std::vector<std::pair<std::int64_t, std::function<void(FakeHost&)>>> events_;
};

KeyPress Letter(char c) {
  KeyPress p;
  p.Key = PcKey::Typing;
  p.Char = static_cast<std::uint8_t>(c);
  p.Scan = PcLetterScan(c - 'a');
  return p;
}

// What the game reads from the keyboard in `polls` polls of the title
// screen's kind: a poll, and a read when something is there.
std::string ReadFor(EmulatedPc& pc, int polls) {
  std::string got;
  for (int i = 0; i < polls; ++i) {
    if (pc.KeyAvailable()) got += static_cast<char>(pc.ReadKeyChar());
  }
  return got;
}

TEST(EmulatedPc, AHeldKeyRepeatsThroughThePollsUntilItsRelease) {
  FakeHost pc;
  pc.SetVideoMode(kVideoModeGraphics);
  pc.At(0, [](FakeHost& h) { h.KeyDown(17, Letter('w')); });
  pc.At(Typematic::kDelayUs + 3 * Typematic::kIntervalUs + Typematic::kIntervalUs / 2,
        [](FakeHost& h) { h.KeyUp(17); });
  // Polled for two seconds of naps: the press, the repeat after the delay
  // and three more at the rate, then nothing after the release.
  EXPECT_EQ(ReadFor(pc, 500), "wwwww");
  EXPECT_GE(pc.now_us, 1'500 * kMs);
}

TEST(EmulatedPc, EmptyPollsNapButNeverPastTheNextRepeat) {
  FakeHost pc;
  pc.SetVideoMode(kVideoModeGraphics);
  for (int i = 0; i < EmulatedPc::kPollsBeforeNap; ++i) EXPECT_FALSE(pc.KeyAvailable());
  EXPECT_TRUE(pc.waits.empty()) << "the first polls wait for nothing";
  EXPECT_FALSE(pc.KeyAvailable());
  ASSERT_EQ(pc.waits.size(), 1u);
  EXPECT_EQ(pc.waits[0], EmulatedPc::kNapUs);

  // A picture in between starts the count again.
  pc.ShowScreen(nullptr);
  pc.waits.clear();
  for (int i = 0; i < EmulatedPc::kPollsBeforeNap; ++i) pc.KeyAvailable();
  EXPECT_TRUE(pc.waits.empty());

  // A key held, its repeat due 1 ms from now: the nap ends there, and the
  // poll after it finds the repeat.
  pc.KeyDown(17, Letter('w'));
  EXPECT_EQ(pc.ReadKeyChar(), 'w');
  pc.ShowScreen(nullptr);
  pc.now_us += Typematic::kDelayUs - kMs;
  for (int i = 0; i < EmulatedPc::kPollsBeforeNap; ++i) pc.KeyAvailable();
  pc.waits.clear();
  EXPECT_TRUE(pc.KeyAvailable());
  EXPECT_EQ(pc.waits, std::vector<std::int64_t>{kMs});
}

TEST(EmulatedPc, ReadingAnEmptyBufferWaitsForAKeyButNotWithoutAPicture) {
  FakeHost pc;
  EXPECT_EQ(pc.ReadKeyChar(), 0) << "in text mode there is nothing to type into";
  pc.SetVideoMode(kVideoModeGraphics);
  pc.At(50 * kMs, [](FakeHost& h) { h.KeyDown(1, KeyPress{.Key = PcKey::Escape}); });
  EXPECT_EQ(pc.ReadKeyChar(), 27);
  EXPECT_GE(pc.now_us, 50 * kMs);
}

TEST(EmulatedPc, ButtonsCountOnlyWhileCapturedAndNotTheClickThatCaptured) {
  FakeHost pc;
  pc.MouseButtons(1);
  EXPECT_EQ(pc.ReadMouseButtons(), 0) << "the pointer is not the game's";
  pc.CaptureMouse(true);  // the click that gave the focus, still held
  pc.MouseButtons(3);
  EXPECT_EQ(pc.ReadMouseButtons(), 2) << "only the button pressed since counts";
  pc.MouseButtons(2);
  pc.MouseButtons(3);
  EXPECT_EQ(pc.ReadMouseButtons(), 3) << "released and pressed again, it counts";
  pc.ReleaseEverything();
  EXPECT_EQ(pc.ReadMouseButtons(), 0) << "the focus went elsewhere with the buttons down";
  pc.CaptureMouse(false);
  pc.MouseButtons(1);
  EXPECT_EQ(pc.ReadMouseButtons(), 0);
}

TEST(EmulatedPc, FocusLostEndsTheRepeatAndTextModeToo) {
  for (const bool by_text_mode : {false, true}) {
    FakeHost pc;
    pc.SetVideoMode(kVideoModeGraphics);
    pc.KeyDown(17, Letter('w'));
    EXPECT_EQ(pc.ReadKeyChar(), 'w');
    if (by_text_mode) {
      pc.SetVideoMode(kVideoModeText);
    } else {
      pc.ReleaseEverything();
    }
    pc.now_us += 10'000 * kMs;
    EXPECT_FALSE(pc.KeyAvailable()) << by_text_mode;
  }
}

TEST(EmulatedPc, TheClockStartsAtTheTimeOfDayAndThePaceHoldsThePass) {
  FakeHost pc(PcSettings{1.0, 20, TimeOfDayMs(10, 0, 0, 0)});
  EXPECT_EQ(pc.TickCount(), BiosTicksFromMs(TimeOfDayMs(10, 0, 0, 0)));
  pc.DelayMs(kPassDelayMs);
  EXPECT_EQ(pc.now_us, 50 * kMs) << "one pass at 20 a second";
  pc.now_us += 10 * kMs;  // the game's own work
  pc.DelayMs(kPassDelayMs);
  EXPECT_EQ(pc.now_us, 100 * kMs);
  EXPECT_EQ(pc.TickCount(), BiosTicksFromMs(TimeOfDayMs(10, 0, 0, 100)));
}

}  // namespace
}  // namespace dk
