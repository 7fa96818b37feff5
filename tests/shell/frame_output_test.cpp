/*
 * Checks the trace text made from a world and its reals, and the frame limit of the output
 * wrapper. The trace tests need no platform, while the limit test lets a headless platform count
 * the pictures that reach it.
 */
#include "shell/frame_output.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/headless/headless_platform.h"

namespace dk {
namespace {

TEST(Trace, RealsReadBackExactly) {
  const Real values[] = {0.1_r, kPi, -0.5_r, 1e-30_r, 63.999999999999999_r, 0.0_r};
  for (Real v : values) {
    std::string s = FormatReal(v);
    ASSERT_EQ(s.front(), '"');
    ASSERT_EQ(s.back(), '"');
    s = s.substr(1, s.size() - 2);
    EXPECT_EQ(ParseReal(s).value_or(Real{}), v) << s;
  }
}

// Each table gives one opening bracket plus one for each row: 61 for monsters, 33 for items, 41
// for bottles, 2 for fireballs and 2 for sprites, 139 in all. Monsters and sprites are filled from
// slot 1, so slot 60 is the last monster row.
TEST(Trace, LineHoldsEveryTableInOrder) {
  auto w = std::make_unique<World>();
  w->PlayerX = 4.5_r;
  w->Health = 100;
  w->Monsters[60].Kind = 2;
  w->Fireballs[7].Active = true;
  w->Fireballs[7].DX = 0.2_r;
  w->SpriteCount = 1;
  w->Sprites[1].TextureId = 13;
  w->FlashShown = true;
  const std::string line = TraceLine(*w, "play", 12, 34);
  EXPECT_EQ(line.rfind("{\"Flip\":12,\"Screen\":\"play\",\"Tick\":34,\"PlayerX\":\"4.5\",", 0), 0u) << line.substr(0, 90);
  EXPECT_NE(line.find("\"Flash\":true"), std::string::npos);
  EXPECT_NE(line.find("[2,\"0\",\"0\",\"0\",\"0\",0,0]],\"Items\":["), std::string::npos);
  // Inactive fireballs are left out, so the row starts with its slot number, 7.
  EXPECT_NE(line.find("\"Fireballs\":[[7,\"0\",\"0\",\"0.200000000000000000003\",\"0\"]]"), std::string::npos)
      << line.substr(line.find("Fireballs"), 80);
  EXPECT_NE(line.find("\"Sprites\":[[13,"), std::string::npos);
  EXPECT_EQ(line.back(), '}');
  // 60 monsters, 32 items, 40 bottles.
  EXPECT_EQ(std::count(line.begin(), line.end(), '['), 1 + 60 + 1 + 32 + 1 + 40 + 1 + 1 + 1 + 1);
}

TEST(FrameOutput, StopsAfterMaxFramesHavingShownThem) {
  HeadlessPlatform inner;
  auto w = std::make_unique<World>();
  Session session;
  FrameOutputOptions opts;
  opts.MaxFrames = 2;
  FrameOutput out(inner, *w, session, opts);
  out.ShowScreen(w->BackBuffer.data());
  // The second picture reaches the inner platform before the throw, so the count is 2.
  EXPECT_THROW(out.ShowScreen(w->BackBuffer.data()), PlatformQuit);
  EXPECT_EQ(inner.Frames(), 2);
}

}  // namespace
}  // namespace dk
