/*
 * Runs the title, credits and ending screens on a headless platform, where scripted keys arrive by
 * picture count and time moves on as a screen waits. A test prepares a World, calls one screen
 * function until it returns, then looks at the pictures shown, the keys still queued and the time
 * that passed. Pictures are compared with stored golden ones or, for captions, with the pixels of
 * the same text drawn alone.
 */
#include "shell/screens.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "gfx/display.h"
#include "gfx/font.h"
#include "platform/headless/headless_platform.h"
#include "platform/headless/script.h"
#include "player/input.h"
#include "support/golden.h"
#include "world/map.h"
#include "world/textures.h"
#include "support/real_approx.h"

namespace dk {
namespace {

// The number in a script line is how many pictures have been shown when the key arrives; 0 means
// it is waiting from the start.
HeadlessPlatform ScriptedPlatform(const std::string& script) { return HeadlessPlatform(ParseScript(script, "test")); }

// The pixels of a text drawn on its own.
std::vector<std::int32_t> TextPixels(std::int32_t x, std::int32_t y, std::string_view text) {
  auto w = std::make_unique<World>();
  DrawText(*w, x, y, text, 1);
  std::vector<std::int32_t> lit;
  for (std::int32_t i = 0; i < kScreenBytes; ++i) {
    if (w->BackBuffer[static_cast<std::size_t>(i)] == 1) lit.push_back(i);
  }
  return lit;
}

// Only the text's own pixels are tested, so the view around a caption doesn't matter. TextPixels
// draws in colour 1 merely to find the positions; on the screen they must hold 255.
bool ShowsText(const std::vector<std::uint8_t>& screen, std::int32_t x, std::int32_t y, std::string_view text) {
  for (std::int32_t i : TextPixels(x, y, text)) {
    if (screen[static_cast<std::size_t>(i)] != 255) return false;
  }
  return true;
}

// ---- Title -------------------------------------------------------------------

TEST(TitleScreen, DrawsTheStoryAndTakesOneKey) {
  auto w = std::make_unique<World>();
  w->BackBuffer.fill(17);
  auto platform = ScriptedPlatform("0 key x\n0 key y\n");
  ShowTitleScreen(*w, platform);
  EXPECT_EQ(platform.Frames(), 1);
  EXPECT_EQ(platform.Keys().Size(), 1u);
  EXPECT_EQ(platform.ReadKeyChar(), 'y');
  golden::ExpectMatches("play", "title", platform.Screen().data());
}

TEST(TitleScreen, WaitsForAKeyThatComesLater) {
  auto w = std::make_unique<World>();
  auto platform = ScriptedPlatform("1 key a\n");  // after the page is shown
  ShowTitleScreen(*w, platform);
  EXPECT_EQ(platform.Frames(), 1);
  EXPECT_FALSE(platform.Keys().Available());
}

TEST(TitleScreen, KeyWithoutACharacterLeavesItsScanCode) {
  auto w = std::make_unique<World>();
  HeadlessPlatform platform;
  platform.Keys().PushKey(0, 72);  // the up arrow
  // The title's single read takes the 0 that announces a key without a character, and the scan
  // code stays for the next read.
  ShowTitleScreen(*w, platform);
  ASSERT_EQ(platform.Keys().Size(), 1u);
  EXPECT_EQ(platform.ReadKeyChar(), 72);
}

// ---- Credits -----------------------------------------------------------------

TEST(Credits, GoldenPicture) {
  auto w = std::make_unique<World>();
  w->BackBuffer.fill(17);
  HeadlessPlatform platform;
  ShowCredits(*w, platform);
  EXPECT_EQ(platform.Frames(), 1);
  golden::ExpectMatches("play", "credits", platform.Screen().data());
}

TEST(Credits, MakersNoticeUsesOnlyTheFont) {
  for (char c : kMakersNotice) EXPECT_NE(FontIndex(c), 0) << "'" << c << "'";
  // The line is reckoned from x 20 at 6 pixels a character, so at most 50 characters fit in the
  // 320.
  EXPECT_LE(20 + 6 * static_cast<std::int32_t>(kMakersNotice.size()), kScreenWidth);
}

TEST(Credits, EndAfter150Ticks) {
  // Also across the wrap of the signed 32-bit tick count.
  const std::int64_t starts_ms[] = {0, 123457, 117'950'000'000};
  for (std::int64_t start_ms : starts_ms) {
    auto w = std::make_unique<World>();
    HeadlessPlatform platform;
    platform.SetElapsedMs(start_ms);
    const std::int32_t start = platform.TickCount();
    ShowCredits(*w, platform);
    const std::int32_t end = platform.TickCount();
    // Subtracted as unsigned because signed overflow is undefined, while unsigned values wrap:
    // from 2147483640 to -2147483506 still comes out as 150.
    EXPECT_EQ(static_cast<std::int32_t>(static_cast<std::uint32_t>(end) - static_cast<std::uint32_t>(start)), 150)
        << "from " << start;
    // About 8.2 seconds, waited a millisecond at a time.
    EXPECT_NEAR(static_cast<double>(platform.ElapsedMs() - start_ms), 8239.0, 60.0);
  }
}

TEST(Credits, KeyEndsThemAndStaysUnread) {
  auto w = std::make_unique<World>();
  auto platform = ScriptedPlatform("1 key q\n");  // pressed while the page shows
  ShowCredits(*w, platform);
  EXPECT_EQ(platform.ElapsedMs(), 0);
  ASSERT_EQ(platform.Keys().Size(), 1u);
  EXPECT_EQ(platform.ReadKeyChar(), 'q');
}

// ---- Ending ------------------------------------------------------------------

class EndingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    w = std::make_unique<World>();
    const DataDir data{DROSKELM_DATA_DIR};
    // The ending shows the view and lets the player walk, so it needs the maze and its textures.
    LoadMap(*w, data);
    LoadTextures(*w, data);
    w->PlayerAngle = kPi;
    w->GameOver = true;
  }
  std::unique_ptr<World> w;
};

TEST_F(EndingTest, EscWithHealthAndBottlesLeftReturnsAtOnce) {
  w->Health = 40;
  w->BottlesLeft = 12;
  auto platform = ScriptedPlatform("0 key w\n");
  RunEnding(*w, platform);
  EXPECT_EQ(platform.Frames(), 0);
  EXPECT_EQ(platform.Keys().Size(), 1u);  // nothing was read
  EXPECT_EQ(platform.ElapsedMs(), 0);
}

struct CaptionCase {
  std::int32_t Health, BottlesLeft;
  bool Win;
};

TEST_F(EndingTest, CaptionSaysHowTheGameEnded) {
  // The bottles decide first: none left is a win even with health 0, while a loss takes health 0
  // with bottles remaining.
  const CaptionCase cases[] = {{0, 0, true}, {55, 0, true}, {0, 7, false}};
  for (const CaptionCase& c : cases) {
    w->Health = c.Health;
    w->BottlesLeft = c.BottlesLeft;
    w->BackBuffer.fill(0);  // no caption left over from the case before
    auto platform = ScriptedPlatform("1 key esc\n");
    RunEnding(*w, platform);
    ASSERT_EQ(platform.Frames(), 1);
    const auto& screen = platform.Screen();
    EXPECT_EQ(ShowsText(screen, 151, 95, "YOU WIN..."), c.Win) << c.Health << " " << c.BottlesLeft;
    EXPECT_EQ(ShowsText(screen, 145, 95, "YOU LOSE..."), !c.Win) << c.Health << " " << c.BottlesLeft;
  }
}

TEST_F(EndingTest, PlayerStillTurnsAndWalksUntilEsc) {
  w->Health = 0;
  w->BottlesLeft = 3;
  const Real x0 = w->PlayerX, y0 = w->PlayerY;
  // W and Tab waiting, Space after the first picture, Esc after the third;
  // the mouse 100 right of the centre before the first turn.
  auto platform = ScriptedPlatform("0 key w\n0 key tab\n1 key space\n3 key esc\n");
  SetMouseRange(platform);
  platform.SetMousePosition(600, 0);
  RunEnding(*w, platform);
  EXPECT_EQ(platform.Frames(), 3);
  EXPECT_EQ(platform.ElapsedMs(), 15);  // 5 ms after every picture
  EXPECT_EQ(w->MoveFrames, 2);          // three steps taken
  EXPECT_TRUE(w->MapVisible);
  // 100 / 2500 of a full turn is about 0.25 radians. Three pictures were shown but the turn is
  // added once, so the mouse offset must not count again after it is read.
  EXPECT_EQ(w->PlayerAngle, kPi + static_cast<Real>(100) / 2500_r * kTwoPi);
  EXPECT_GT(std::hypot(AsDouble(w->PlayerX - x0), AsDouble(w->PlayerY - y0)), 0.1);
  EXPECT_FALSE(platform.Keys().Available());
  // Space was read along with the other keys, yet it must not launch anything here.
  for (const Fireball& f : w->Fireballs) EXPECT_FALSE(f.Active);
  // The overhead map is never drawn here: no marker at its centre.
  EXPECT_NE(platform.Screen()[static_cast<std::size_t>(98 * kScreenWidth + 160)], 254);
}

}  // namespace
}  // namespace dk
