// Recording and playback: the replay gets every answer the recorded run got,
// ends where it ended, and says where it left the recording when it does.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/demo/demo.h"
#include "platform/demo_fake_game.h"
#include "platform/headless/headless_platform.h"

namespace dk {
namespace {

using testing::FakeGame;
using testing::FrameLimit;

std::vector<ScriptEvent> Script() {
  return {{0, ScriptEvent::Type::Key, 'x', 0},     {3, ScriptEvent::Type::Mouse, 0, -40},
          {4, ScriptEvent::Type::Buttons, 0, 1},   {7, ScriptEvent::Type::Buttons, 0, 0},
          {10, ScriptEvent::Type::Key, 'a', 0},    {10, ScriptEvent::Type::Key, 0, 0},
          {10, ScriptEvent::Type::Key, 72, 0},     {15, ScriptEvent::Type::Mouse, 0, 300},
          {30, ScriptEvent::Type::Key, 27, 0}};
}

struct Recording {
  Demo File;
  std::vector<std::int64_t> Answers;
  std::int64_t ElapsedMs = 0;
};

// Records the fake game on the headless platform; `wrap` may put a platform
// between the recorder and the headless one.
Recording Record(FakeGame game = {}, std::function<Platform*(Platform&)> wrap = {}) {
  HeadlessPlatform headless(Script());
  Platform* inner = wrap ? wrap(headless) : &headless;
  DemoRecorder recorder(*inner, 42, {7});
  game.Run(recorder);
  return {recorder.Finish(99), game.Answers, headless.ElapsedMs()};
}

TEST(DemoPlayback, GivesTheRecordedAnswersAndShowsTheRecordedPictures) {
  const Recording rec = Record();
  HeadlessPlatform screen;
  DemoPlayer player(rec.File, screen);
  FakeGame replay;
  replay.Run(player);
  EXPECT_EQ(replay.Answers, rec.Answers);
  EXPECT_TRUE(player.AtEnd());
  EXPECT_NO_THROW(player.Finish(99));
  EXPECT_EQ(player.Frames(), rec.File.Frames);
  EXPECT_EQ(player.Calls(), rec.File.Calls);
  // The requests without an answer reach the screen: the pictures, the
  // palette, the video mode and the delays (its clock moved as the recorded one).
  EXPECT_EQ(screen.Frames(), rec.File.Frames);
  EXPECT_EQ(screen.VideoMode(), kVideoModeText);
  EXPECT_EQ(screen.Palette()[65], 1);
  EXPECT_EQ(screen.Screen()[0], 29);  // Esc comes after picture 30, in frame 29
  EXPECT_EQ(screen.ElapsedMs(), rec.ElapsedMs);
}

TEST(DemoPlayback, ReportsWhereTheGameLeavesTheRecording) {
  const Recording rec = Record();
  struct Case {
    FakeGame::Variant kind;
    int at;
    std::string expected;
  };
  const Case cases[] = {
      {FakeGame::Variant::ExtraTick, 5, "desync at frame 6 (call "},
      {FakeGame::Variant::ExtraTick, 5, "the game called TickCount, the demo holds ShowScreen next"},
      {FakeGame::Variant::OtherDelay, 0, "desync at frame 2 "},
      {FakeGame::Variant::OtherDelay, 0, "the game called DelayMs(4), the demo holds DelayMs(5) next"},
      {FakeGame::Variant::OtherMouseRequest, 12,
       "the game called SetMousePosition(501, 0), the demo holds SetMousePosition(500, 0) next"},
      {FakeGame::Variant::EndsEarly, 20, "desync at frame 21 "},
      // The credits' second TickCount meets frame 21's picture.
      {FakeGame::Variant::EndsEarly, 20, "the game called TickCount, the demo holds ShowScreen next"},
      {FakeGame::Variant::ExtraCallAtEnd, 0, "the game called ReadMouseButtons after the end of the demo"},
  };
  for (const Case& c : cases) {
    HeadlessPlatform screen;
    DemoPlayerOptions options;
    options.Name = "run.demo";
    DemoPlayer player(rec.File, screen, options);
    FakeGame replay;
    replay.Kind = c.kind;
    replay.At = c.at;
    std::string message;
    try {
      replay.Run(player);  // the game's own shut-down swallows the desync ...
      player.Finish(99);   // ... and the shell finds it here
    } catch (const DemoDesync& e) {
      message = e.what();
      EXPECT_EQ(e.ExitCode(), 1);
    }
    EXPECT_EQ(message.rfind("run.demo: desync at frame ", 0), 0u) << message;
    EXPECT_NE(message.find(c.expected), std::string::npos) << message;
  }
}

TEST(DemoPlayback, CallsTheGameNeverMadeAreADesync) {
  const Recording rec = Record();
  HeadlessPlatform screen;
  DemoPlayer player(rec.File, screen);
  player.TickCount();
  player.SetVideoMode(kVideoModeGraphics);
  try {
    player.Finish(99);
    ADD_FAILURE() << "no desync";
  } catch (const DemoDesync& e) {
    EXPECT_NE(std::string(e.what()).find("desync at frame 0 (call 3): the game ended, the demo holds"),
              std::string::npos)
        << e.what();
    EXPECT_NE(std::string(e.what()).find("(next: SetDacColours(palette "), std::string::npos) << e.what();
  }
}

TEST(DemoPlayback, AnotherFinalStateIsADesyncAtTheEnd) {
  const Recording rec = Record();
  HeadlessPlatform screen;
  DemoPlayer player(rec.File, screen);
  FakeGame replay;
  replay.Run(player);
  try {
    player.Finish(98);
    ADD_FAILURE() << "no desync";
  } catch (const DemoDesync& e) {
    EXPECT_NE(std::string(e.what()).find("desync at the end (frame 30): the final state differs"), std::string::npos)
        << e.what();
    EXPECT_EQ(e.Frame(), 30);
  }
}

TEST(DemoPlayback, EndsAtTheCallWhereThePlatformEndedTheRecordedRun) {
  // The frame limit ends the run in ShowScreen; the window closed on the
  // title screen ends it in KeyAvailable.
  for (std::int64_t limit : {1, 2, 17}) {
    FrameLimit limited(Script(), limit);
    const Recording rec = Record(FakeGame{}, [&](Platform&) -> Platform* { return &limited; });
    EXPECT_EQ(rec.File.Frames, limit);
    HeadlessPlatform screen;
    DemoPlayer player(rec.File, screen);
    FakeGame replay;
    replay.Run(player);
    EXPECT_EQ(replay.Answers, rec.Answers) << limit;
    EXPECT_EQ(screen.Frames(), limit);
    EXPECT_EQ(screen.VideoMode(), kVideoModeText);
    EXPECT_NO_THROW(player.Finish(99)) << limit;
  }

  class ClosedOnTitle : public HeadlessPlatform {
   public:
    bool KeyAvailable() override { throw PlatformQuit(0); }
  } closed;
  const Recording rec = Record(FakeGame{}, [&](Platform&) -> Platform* { return &closed; });
  HeadlessPlatform screen;
  DemoPlayer player(rec.File, screen);
  FakeGame replay;
  replay.Run(player);
  EXPECT_EQ(screen.Frames(), 1);
  EXPECT_NO_THROW(player.Finish(99));
}

TEST(DemoPlayback, WorldChecksumsFindADriftNearWhereItBegan) {
  HeadlessPlatform headless(Script());
  DemoRecorder recorder(headless, 1, {});
  std::int64_t recorded_state = 0;
  recorder.SetSyncChecksum([&] { return static_cast<std::uint64_t>(recorded_state); }, 4);
  FakeGame game;
  game.Frames = 20;
  game.AfterTitle = [&] { recorded_state = 1; };
  game.Run(recorder);
  const Demo demo = recorder.Finish(0);

  // The same states replay cleanly; a state that drifts after picture 10 is
  // caught at the next check, picture 12.
  for (bool drift : {false, true}) {
    HeadlessPlatform screen;
    DemoPlayer player(demo, screen);
    std::int64_t state = 0;
    player.SetSyncChecksum([&] { return static_cast<std::uint64_t>(drift && player.Frames() > 10 ? 2 : state); });
    FakeGame replay;
    replay.Frames = 20;
    replay.AfterTitle = [&] { state = 1; };
    replay.Run(player);
    if (!drift) {
      EXPECT_NO_THROW(player.Finish(0));
      continue;
    }
    try {
      player.Finish(0);
      ADD_FAILURE() << "no desync";
    } catch (const DemoDesync& e) {
      EXPECT_NE(std::string(e.what()).find(
                    "desync at frame 12 (call 83): the world differs from the recording (it still agreed at frame 8)"),
                std::string::npos)
          << e.what();
    }
  }
}

TEST(DemoPlayback, PacingKeepsToTheRecordedTicks) {
  // Three seconds pass on the title screen without a delay the game asked for.
  HeadlessPlatform* title_clock = nullptr;
  FakeGame game;
  game.AfterTitle = [&] { title_clock->SetElapsedMs(title_clock->ElapsedMs() + 3000); };
  const Recording rec = Record(game, [&](Platform& h) -> Platform* {
    title_clock = static_cast<HeadlessPlatform*>(&h);
    return &h;
  });
  for (bool pace : {false, true}) {
    HeadlessPlatform screen;
    DemoPlayerOptions options;
    options.Pace = pace;
    DemoPlayer player(rec.File, screen, options);
    FakeGame replay;
    replay.Run(player);
    EXPECT_NO_THROW(player.Finish(99));
    if (pace) {
      EXPECT_GE(screen.ElapsedMs(), rec.ElapsedMs - 60);  // within a tick
      EXPECT_LE(screen.ElapsedMs(), rec.ElapsedMs + 60);
    } else {
      EXPECT_EQ(screen.ElapsedMs(), rec.ElapsedMs - 3000);
    }
  }
}

TEST(DemoPlayback, StopsAtEscOnTheScreenOrAtTheFrameLimit) {
  const Recording rec = Record();
  {
    HeadlessPlatform screen;
    DemoPlayerOptions options;
    options.Pace = true;
    DemoPlayer player(rec.File, screen, options);
    screen.Keys().PushChar(27);
    FakeGame replay;
    replay.Run(player);
    EXPECT_TRUE(player.Stopped());
    EXPECT_EQ(screen.Frames(), 1);
    EXPECT_EQ(screen.VideoMode(), kVideoModeText);
    EXPECT_NO_THROW(player.Finish(0));
  }
  {
    HeadlessPlatform screen;
    DemoPlayerOptions options;
    options.MaxFrames = 5;
    DemoPlayer player(rec.File, screen, options);
    FakeGame replay;
    replay.Run(player);
    EXPECT_TRUE(player.Stopped());
    EXPECT_EQ(screen.Frames(), 5);
    EXPECT_NO_THROW(player.Finish(0));
  }
}

// Ends the run from outside at the first ReadMouseX after `frames` frames,
// as a signal caught by the shell does: that call never happens, and
// `on_end` is called first.
class Interrupter : public PlatformWrapper {
 public:
  Interrupter(Platform& inner, std::int64_t frames, std::function<void()> on_end)
      : PlatformWrapper(inner), frames_(frames), on_end_(std::move(on_end)) {}
  void ShowScreen(const std::uint8_t* pixels) override {
    PlatformWrapper::ShowScreen(pixels);
    ++shown_;
  }
  std::int32_t ReadMouseX() override {
    if (shown_ >= frames_ && !done_) {
      done_ = true;
      on_end_();
      throw PlatformInterrupted(SIGTERM);
    }
    return PlatformWrapper::ReadMouseX();
  }

 private:
  std::int64_t frames_;
  std::function<void()> on_end_;
  std::int64_t shown_ = 0;
  bool done_ = false;
};

TEST(DemoPlayback, ADemoCutShortReplaysToItsCutAndChecksTheWorldThere) {
  for (std::int64_t cut : {1, 2, 9, 20}) {
    HeadlessPlatform headless(Script());
    DemoRecorder recorder(headless, 42, {7});
    FakeGame game;
    // The world of the fake game: the shade of its last picture; no world
    // checksum on the way, only the one at the cut.
    auto world = [&game] { return 1000u + game.Picture[0]; };
    recorder.SetSyncChecksum(world, 1000);
    std::string bytes;
    Interrupter interrupter(recorder, cut, [&] { bytes = SerializeDemo(recorder.CutShort(SIGTERM, world())); });
    game.Run(interrupter);
    const Demo demo = ParseDemo(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    EXPECT_TRUE(demo.CutShort);
    EXPECT_EQ(demo.EndSignal, SIGTERM);
    // The fake game reads the mouse first after its second picture.
    const std::int64_t frames = std::max<std::int64_t>(cut, 2);
    EXPECT_EQ(demo.Frames, frames);

    for (const bool same_world : {true, false}) {
      HeadlessPlatform screen;
      DemoPlayer player(demo, screen);
      FakeGame replay;
      player.SetSyncChecksum([&replay, same_world] { return (same_world ? 1000u : 2000u) + replay.Picture[0]; });
      replay.Run(player);
      EXPECT_EQ(screen.Frames(), frames);
      EXPECT_EQ(screen.VideoMode(), kVideoModeText);
      if (same_world) {
        EXPECT_EQ(replay.Answers, game.Answers) << cut;
        EXPECT_TRUE(player.ReachedCut()) << cut;
        EXPECT_NO_THROW(player.Finish(0)) << cut;
      } else {
        EXPECT_FALSE(player.ReachedCut()) << cut;
        try {
          player.Finish(0);
          ADD_FAILURE() << "another world at the cut passed";
        } catch (const DemoDesync& e) {
          EXPECT_NE(std::string(e.what()).find("desync at the cut (frame " + std::to_string(frames) + ", call "),
                    std::string::npos)
              << e.what();
        }
      }
    }
  }
}

TEST(DemoPlayback, ALongWaitAnsweredFromTheDemoStillHearsTheScreen) {
  // The title screen waits a million polls.
  class SlowKeys : public HeadlessPlatform {
   public:
    SlowKeys() : HeadlessPlatform(Script()) {}
    bool KeyAvailable() override { return ++polls_ > 1'000'000 && HeadlessPlatform::KeyAvailable(); }

   private:
    std::int64_t polls_ = 0;
  } slow;
  DemoRecorder recorder(slow, 1, {});
  FakeGame game;
  game.Run(recorder);
  const Demo demo = recorder.Finish(0);
  ASSERT_GT(demo.Calls, 1'000'000);

  // Esc on the screen's keyboard once the wait has begun.
  class EscLater : public HeadlessPlatform {
   public:
    bool KeyAvailable() override {
      if (++asked_ == 2) Keys().PushChar(27);
      return HeadlessPlatform::KeyAvailable();
    }

   private:
    int asked_ = 0;
  } screen;
  DemoPlayerOptions options;
  options.Pace = true;
  DemoPlayer player(demo, screen, options);
  FakeGame replay;
  replay.Run(player);
  EXPECT_TRUE(player.Stopped());
  EXPECT_EQ(screen.Frames(), 1);
  EXPECT_LT(player.Calls(), 100'000) << "the screen was not asked during the wait";
}

}  // namespace
}  // namespace dk
