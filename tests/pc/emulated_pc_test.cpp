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
  void HostShowPaused(bool paused) override { paused_signs.push_back(paused); }
  void HostRumble(int pad, std::int32_t ms) override { rumbles.push_back({pad, ms}); }

 public:
  std::vector<bool> paused_signs;
  std::vector<std::pair<int, std::int32_t>> rumbles;

 private:

  std::vector<std::pair<std::int64_t, std::function<void(FakeHost&)>>> events_;
};

PcSettings PcRepeat() {
  PcSettings s;
  s.PcRepeat = true;
  return s;
}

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
  FakeHost pc(PcRepeat());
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
  FakeHost pc(PcRepeat());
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
    FakeHost pc(PcRepeat());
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
  PcSettings settings;
  settings.PassesPerSecond = 20;
  settings.StartTimeOfDayMs = TimeOfDayMs(10, 0, 0, 0);
  FakeHost pc(settings);
  EXPECT_EQ(pc.TickCount(), BiosTicksFromMs(TimeOfDayMs(10, 0, 0, 0)));
  pc.DelayMs(kPassDelayMs);
  EXPECT_EQ(pc.now_us, 50 * kMs) << "one pass at 20 a second";
  pc.now_us += 10 * kMs;  // the game's own work
  pc.DelayMs(kPassDelayMs);
  EXPECT_EQ(pc.now_us, 100 * kMs);
  EXPECT_EQ(pc.TickCount(), BiosTicksFromMs(TimeOfDayMs(10, 0, 0, 100)));
}

// The characters the game reads in `passes` passes of its frame loop: its
// pass delay, then one key at the most.
std::string Passes(EmulatedPc& pc, int passes) {
  std::string got;
  for (int i = 0; i < passes; ++i) {
    pc.DelayMs(kPassDelayMs);
    if (pc.KeyAvailable()) got += static_cast<char>(pc.ReadKeyChar());
  }
  return got;
}

KeyPress Named(PcKey key) {
  KeyPress p;
  p.Key = key;
  return p;
}

TEST(EmulatedPc, SteadyKeysGiveTheirCharacterEveryPassAndTakeTurns) {
  FakeHost pc;
  pc.SetVideoMode(kVideoModeGraphics);
  pc.KeyDown(17, Letter('w'));
  EXPECT_EQ(Passes(pc, 6), "wwwwww") << "no stand-still after the first";
  pc.KeyDown(32, Letter('d'));
  EXPECT_EQ(Passes(pc, 6), "dwdwdw") << "W and D held walk and strafe by turns";
  pc.KeyDown(57, Named(PcKey::Space));
  EXPECT_EQ(Passes(pc, 3).size(), 3u);
  pc.KeyUp(32);
  pc.KeyUp(57);
  pc.KeyDown(15, Named(PcKey::Tab));
  EXPECT_EQ(Passes(pc, 4), "\twww") << "Tab once a press, W on";
  pc.KeyUp(17);
  pc.KeyUp(15);
  EXPECT_EQ(Passes(pc, 4), "");
  // The credits' waits are not passes: a held key does not end them.
  pc.KeyDown(17, Letter('w'));
  EXPECT_EQ(ReadFor(pc, 1), "w");
  pc.DelayMs(1);
  EXPECT_FALSE(pc.KeyAvailable());
}

TEST(EmulatedPc, KeysActByPositionUnlessByLayout) {
  // The key in the W position of a French keyboard prints Z; the one in
  // the A position prints Q.
  KeyPress w_place = Letter('z');
  w_place.Scan = PcLetterScan('w' - 'a');
  KeyPress a_place = Letter('q');
  a_place.Scan = PcLetterScan('a' - 'a');
  for (const bool by_layout : {false, true}) {
    PcSettings settings;
    settings.KeysByLayout = by_layout;
    FakeHost pc(settings);
    pc.SetVideoMode(kVideoModeGraphics);
    pc.KeyDown(1, w_place);
    pc.KeyUp(1);
    pc.KeyDown(2, a_place);
    pc.KeyUp(2);
    EXPECT_EQ(ReadFor(pc, 2), by_layout ? "zq" : "wa") << by_layout;
  }
}

TEST(EmulatedPc, BoundKeysAndButtonsGiveTheirActionAndFreedKeysNothing) {
  PcSettings settings;
  settings.Bindings.Bind(Action::Forward, "Up Keypad8");
  settings.Bindings.Bind(Action::Map, "M Mouse3");
  FakeHost pc(settings);
  pc.SetVideoMode(kVideoModeGraphics);
  pc.CaptureMouse(true);
  for (const PcKey k : {PcKey::Up, PcKey::Pad8}) {
    pc.KeyDown(1, Named(k));
    pc.KeyUp(1);
  }
  pc.KeyDown(2, Letter('w'));  // W walks no more
  pc.KeyUp(2);
  pc.KeyDown(3, Letter('m'));
  pc.KeyUp(3);
  pc.KeyDown(4, Letter('x'));  // a key bound to nothing types itself
  pc.KeyUp(4);
  EXPECT_EQ(ReadFor(pc, 4), "ww\tx");
  pc.MouseButtons(4);
  EXPECT_EQ(ReadFor(pc, 1), "\t") << "the middle button shows the map";
  EXPECT_EQ(pc.ReadMouseButtons(), 0);
  pc.MouseButtons(1);
  EXPECT_EQ(pc.ReadMouseButtons(), 1) << "bound to nothing now, the left button is itself";
  pc.MouseButtons(0);
}

TEST(KeyBindings, RefusesWhatNamesNoKeyOrAKeyTwice) {
  KeyBindings c;
  EXPECT_THROW(c.Bind(Action::Cast, "  "), std::invalid_argument);
  EXPECT_THROW(c.Bind(Action::Cast, "Space Spcae"), std::invalid_argument);
  EXPECT_THROW(c.Bind(Action::Cast, "Space space"), std::invalid_argument);
  EXPECT_FALSE(c.FindClash().has_value());
  c.Bind(Action::Cast, "W");
  const auto clash = c.FindClash();
  ASSERT_TRUE(clash.has_value()) << "W is forward's too";
  EXPECT_EQ(clash->Message, "W is bound to both forward and cast");
  EXPECT_EQ(KeyIdOfName("keypad8"), KeyIdOfNamed(PcKey::Pad8));
  EXPECT_EQ(KeyIdOfName("mouse1"), KeyIdOfButton(0));
}

TEST(EmulatedPc, APauseHoldsTheCallWithTheClockStopped) {
  FakeHost pc;
  pc.SetVideoMode(kVideoModeGraphics);
  pc.CaptureMouse(true);
  const std::int32_t before = pc.TickCount();
  pc.At(0, [](FakeHost& h) { h.KeyDown(25, Letter('p')); });
  pc.At(10'000 * kMs, [](FakeHost& h) { h.MouseButtons(1); });  // a click resumes
  EXPECT_FALSE(pc.KeyAvailable()) << "P is no key for the game";
  EXPECT_GE(pc.now_us, 10'000 * kMs) << "the call was held";
  EXPECT_EQ(pc.paused_signs, (std::vector<bool>{true, false}));
  EXPECT_EQ(pc.TickCount(), before) << "no time passed for the game";
  EXPECT_EQ(pc.ReadMouseButtons(), 0) << "the click that resumed does not walk";
  // The pause key again, held and pressed twice, pauses and resumes.
  pc.At(pc.now_us, [](FakeHost& h) { h.KeyDown(0x45, Named(PcKey::Pause)); h.KeyUp(0x45); });
  pc.At(pc.now_us + 3'000 * kMs, [](FakeHost& h) { h.KeyDown(0x45, Named(PcKey::Pause)); });
  pc.DelayMs(kPassDelayMs);
  EXPECT_EQ(pc.TickCount(), BiosTicksFromMs(5)) << "only the pass's own 5 ms passed";
}

// The motion the game has not read yet is where --smooth's pictures between
// passes find it: the position the game's next read gets, at the
// sensitivity and in the range the game set; a pause keeps motion out.
TEST(EmulatedPc, TheMouseMotionNotYetReadIsWhereTheNextReadFindsIt) {
  PcSettings settings;
  settings.MouseSensitivity = 1.5;
  FakeHost pc(settings);
  pc.SetVideoMode(kVideoModeGraphics);
  pc.SetMouseHorizontalRange(0, 1000);
  pc.SetMousePosition(500, 0);
  pc.CaptureMouse(true);
  pc.MouseMotion(7);
  pc.MouseMotion(7);
  EXPECT_EQ(pc.MouseXNow(), 521);
  EXPECT_EQ(pc.ReadMouseX(), 521);
  pc.SetMousePosition(500, 0);
  EXPECT_EQ(pc.MouseXNow(), 500) << "the game took it and put the mouse back";
  pc.MouseMotion(-2000);
  EXPECT_EQ(pc.MouseXNow(), 0);
  EXPECT_EQ(pc.ReadMouseX(), 0);
  pc.Pause();
  pc.MouseMotion(40);
  pc.Resume();
  EXPECT_EQ(pc.MouseXNow(), 0) << "motion in a pause turns nothing";
}

// A game controller's stick turns at the end of each pass's wait; part of
// the way through the wait the pictures between passes see that share of
// the turn, and at its end the whole, which the game's read then gets.
TEST(EmulatedPc, PartOfTheWayThroughAPassTheStickHasGivenThatShareOfItsTurn) {
  FakeHost pc;
  pc.SetVideoMode(kVideoModeGraphics);
  pc.SetMouseHorizontalRange(0, 1000);
  pc.SetMousePosition(500, 0);
  EXPECT_EQ(pc.MouseXAt(1, 2), 500) << "no stick, no turn";
  pc.PadMoved(1, PadAxis::RightX, 32767);
  const std::int32_t full = 500 + static_cast<std::int32_t>(EmulatedPc::kPadTurnUnits);
  EXPECT_EQ(pc.MouseXAt(0, 4), 500);
  EXPECT_EQ(pc.MouseXAt(1, 4), 500 + static_cast<std::int32_t>(EmulatedPc::kPadTurnUnits) / 4);
  EXPECT_EQ(pc.MouseXAt(4, 4), full);
  EXPECT_EQ(pc.MouseXAt(9, 4), full) << "never past the pass's share";
  pc.DelayMs(kPassDelayMs);
  EXPECT_EQ(pc.ReadMouseX(), full);
  // At the end of the range it turns no further, in between as the game reads it.
  pc.SetMousePosition(990, 0);
  EXPECT_EQ(pc.MouseXAt(3, 4), 1000);
}

TEST(EmulatedPc, APadWalksLikeTheButtonsStrafesLikeTheKeysAndTurnsByItsDeflection) {
  FakeHost pc;
  pc.SetVideoMode(kVideoModeGraphics);
  pc.SetMouseHorizontalRange(0, 1000);
  pc.SetMousePosition(500, 0);
  pc.PadMoved(2, PadAxis::LeftY, -300);  // at rest: the pad does not claim the game
  pc.PadDown(1, PadButton::East);        // the first pad pressed plays
  EXPECT_EQ(ReadFor(pc, 1), "\r") << "any button answers the title";
  pc.PadMoved(2, PadAxis::LeftY, -32767);
  EXPECT_EQ(pc.ReadMouseButtons(), 0) << "a second pad is not heard";
  pc.PadMoved(1, PadAxis::LeftY, -32767);
  EXPECT_EQ(pc.ReadMouseButtons(), 1) << "forward, as the left button";
  pc.PadMoved(1, PadAxis::LeftX, 32767);
  pc.PadDown(1, PadButton::RightTrigger);
  EXPECT_EQ(Passes(pc, 4).size(), 4u);
  EXPECT_EQ(pc.ReadMouseButtons(), 1) << "walking on while strafing and casting";
  // The right stick: half way beyond the dead zone turns half the full
  // units a pass; inside the dead zone not at all.
  pc.SetMousePosition(500, 0);
  const std::int32_t dead = 32767 / 4;
  pc.PadMoved(1, PadAxis::RightX, dead + (32767 - dead) / 2);
  pc.DelayMs(kPassDelayMs);
  EXPECT_NEAR(pc.ReadMouseX(), 500 + EmulatedPc::kPadTurnUnits / 2, 1);
  pc.SetMousePosition(500, 0);
  pc.PadMoved(1, PadAxis::RightX, -dead);
  pc.DelayMs(kPassDelayMs);
  EXPECT_EQ(pc.ReadMouseX(), 500);
  pc.Rumble(120);
  EXPECT_EQ(pc.rumbles, (std::vector<std::pair<int, std::int32_t>>{{1, 120}})) << "the pad that plays rumbles";
  // Pulled out, it lets go of everything; then another pad may play.
  pc.PadRemoved(1);
  pc.Rumble(120);
  EXPECT_EQ(pc.rumbles.size(), 1u) << "no pad plays";
  EXPECT_EQ(pc.ReadMouseButtons(), 0);
  while (pc.KeyAvailable()) pc.ReadKeyChar();
  EXPECT_EQ(Passes(pc, 3), "");
  pc.PadMoved(2, PadAxis::LeftY, 32767);
  EXPECT_EQ(pc.ReadMouseButtons(), 2);
}

TEST(EmulatedPc, APadsBackShowsTheMapStartPausesAndBothEndTheGame) {
  FakeHost pc;
  pc.SetVideoMode(kVideoModeGraphics);
  pc.PadDown(0, PadButton::Back);
  pc.PadUp(0, PadButton::Back);
  EXPECT_EQ(ReadFor(pc, 1), "\t");
  pc.PadDown(0, PadButton::Back);
  pc.PadDown(0, PadButton::Start);
  pc.PadUp(0, PadButton::Start);
  pc.PadUp(0, PadButton::Back);
  EXPECT_EQ(ReadFor(pc, 2), "\x1b") << "Esc, and neither the map nor a pause";
  EXPECT_TRUE(pc.paused_signs.empty());
  pc.At(pc.now_us, [](FakeHost& h) { h.PadDown(0, PadButton::Start); h.PadUp(0, PadButton::Start); });
  pc.At(pc.now_us + 2'000 * kMs, [](FakeHost& h) { h.PadDown(0, PadButton::Start); h.PadUp(0, PadButton::Start); });
  const std::int32_t before = pc.TickCount();
  EXPECT_FALSE(pc.KeyAvailable());
  EXPECT_EQ(pc.paused_signs, (std::vector<bool>{true, false}));
  EXPECT_EQ(pc.TickCount(), before);
}

}  // namespace
}  // namespace dk
