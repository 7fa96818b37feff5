// Whole pictures of small fixture worlds, compared with the PNGs under
// tests/golden/view. Regenerate with DROSKELM_UPDATE_GOLDEN=1 (docs/GOLDEN.md)
// and look at every picture that changed before committing it.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "view/backdrop.h"
#include "view/render_view.h"
#include "view/sprite_list.h"
#include "view_fixture.h"

namespace dk {
namespace {

constexpr Real kThreeHalfPi = 3.0_r * kPi / 2.0_r;

// A closed room with four pillars around (14, 14), a wall along X = 24 and
// one along Y = 24, and two solid walls (values above the texture slots).
void Gallery(World& w) {
  test::BoxMap(w);
  test::GalleryTextures(w);
  test::SetCell(w, 12, 12, 2);
  test::SetCell(w, 12, 16, 3);
  test::SetCell(w, 16, 12, 4);
  test::SetCell(w, 16, 16, 5);
  for (std::int32_t y = 8; y <= 20; ++y) test::SetCell(w, 24, y, static_cast<std::uint8_t>(y < 14 ? 6 : 8));
  for (std::int32_t x = 8; x <= 20; ++x) test::SetCell(w, x, 24, static_cast<std::uint8_t>(x < 14 ? 7 : 9));
  test::SetCell(w, 10, 20, 18);
  test::SetCell(w, 20, 10, 40);
  test::SetCell(w, 20, 11, 15);
}

void Pose(World& w, Real x, Real y, Real angle) {
  w.PlayerX = x;
  w.PlayerY = y;
  w.PlayerAngle = angle;
}

// The open middle of the closed box, looking +X, with an empty sprite list.
void Open(World& w) {
  test::BoxMap(w);
  test::GalleryTextures(w);
  Pose(w, 30.5_r, 30.5_r, 0.0_r);
  w.SpriteCount = 0;
}

// The closed box with gaps in the border at X = 0 and X = 63 for Y 26..37,
// three pillars (two textured, one solid) at X = pillar_x, and the player on
// the middle row.
void OpenEdge(World& w, std::int32_t pillar_x, Real x, Real angle) {
  test::BoxMap(w);
  test::GalleryTextures(w);
  for (std::int32_t y = 26; y <= 37; ++y) {
    test::SetCell(w, 0, y, 0);
    test::SetCell(w, 63, y, 0);
  }
  test::SetCell(w, pillar_x, 28, 7);
  test::SetCell(w, pillar_x, 31, 18);
  test::SetCell(w, pillar_x, 35, 9);
  Pose(w, x, 31.5_r, angle);
}

// Lists a sprite at a bearing (degrees, right positive) and distance from the player.
void Near(World& w, Real degrees, Real distance, std::int32_t id, Real size, Real lift) {
  const Real a = w.PlayerAngle + degrees * kPi / 180.0_r;
  AddSprite(w, w, id, w.PlayerX + distance * Cos(a), w.PlayerY + distance * Sin(a), size, lift);
}

struct Scene {
  const char* name;
  std::function<void(World&)> setup;
};

const Scene kScenes[] = {
    {"cell_corner", [](World& w) { Gallery(w); Pose(w, 8.0_r, 8.0_r, 0.7_r); }},
    {"lattice_line", [](World& w) { Gallery(w); Pose(w, 8.5_r, 10.25_r, kPi / 3.0_r); }},
    {"axis_0", [](World& w) { Gallery(w); Pose(w, 14.25_r, 14.75_r, 0.0_r); }},
    {"axis_half_pi", [](World& w) { Gallery(w); Pose(w, 14.25_r, 14.75_r, kHalfPi); }},
    {"axis_pi", [](World& w) { Gallery(w); Pose(w, 14.25_r, 14.75_r, kPi); }},
    {"axis_three_half_pi", [](World& w) { Gallery(w); Pose(w, 14.25_r, 14.75_r, kThreeHalfPi); }},
    {"near_two_pi", [](World& w) { Gallery(w); Pose(w, 14.25_r, 14.75_r, kTwoPi - 0.00005_r); }},
    {"solid_walls", [](World& w) { Gallery(w); Pose(w, 15.5_r, 17.5_r, 2.6_r); }},
    // Looking -X the rays leave the grid and come back in from the far side
    // to the pillars at X = 56.
    {"open_edge", [](World& w) { OpenEdge(w, 56, 3.5_r, kPi + 0.05_r); }},
    // Looking +X the rays cross X = 64 and meet the pillars at X = 6 as if
    // the grid went on.
    {"open_edge_high", [](World& w) { OpenEdge(w, 6, 60.5_r, 0.05_r); }},
    {"sprites_and_walls",
     [](World& w) {
       Gallery(w);
       Pose(w, 5.5_r, 14.0_r, 0.0_r);
       for (std::int32_t i = 1; i <= kItemCount; ++i) w.Items[i].Kind = 2;
       w.Monsters[1] = Monster{1, 9.0_r, 14.3_r, {}, {}, 0, 20};   // in front of everything
       w.Monsters[2] = Monster{2, 13.0_r, 12.9_r, {}, {}, 0, 20};  // half behind pillar (12, 12)
       w.Monsters[3] = Monster{2, 20.0_r, 13.3_r, {}, {}, 7, 20};  // burning, far between pillars
       w.Items[1] = Item{0, 7.5_r, 13.2_r};                      // aid, near
       w.Items[2] = Item{1, 8.5_r, 13.4_r};                      // charge, behind the aid
       w.Bottles[1] = Bottle{14.0_r, 16.5_r, true};              // hidden by pillar (12, 16)
       w.Bottles[2] = Bottle{11.0_r, 15.2_r, true};
       w.Fireballs[1] = Fireball{7.0_r, 14.6_r, 0.2_r, 0.0_r, true};
       BuildSpriteList(w, w);
     }},
    {"sprites_at_the_sides",
     [](World& w) {
       Open(w);
       Near(w, -44.0_r, 3.0_r, 12, 96.0_r, -30.0_r);  // cut by the left edge
       Near(w, 44.0_r, 3.0_r, 14, 96.0_r, -30.0_r);   // cut by the right edge
       Near(w, 49.0_r, 2.0_r, 10, 96.0_r, -30.0_r);   // centre beyond the right edge
       Near(w, 0.0_r, 6.0_r, 0, 48.0_r, -50.0_r);     // no such texture: solid grey
       Near(w, -20.0_r, 0.15_r, 13, 48.0_r, -30.0_r);  // close: runs off the bottom
     }},
    {"sprites_far_aside",
     [](World& w) {
       // Two big sprites one unit away: the one 70 degrees left has its
       // centre 440 columns left of the middle and is drawn; the one 60
       // degrees right has its centre beyond column 400 and is dropped,
       // though its image would cover the right of the screen.
       Open(w);
       Near(w, -70.0_r, 0.8_r, 8, 400.0_r, 0.0_r);
       Near(w, 60.0_r, 0.8_r, 9, 400.0_r, 0.0_r);
     }},
};

class GoldenView : public ::testing::TestWithParam<Scene> {};

TEST_P(GoldenView, MatchesThePicture) {
  auto w = test::NewWorld();
  GetParam().setup(*w);
  DrawBackdrop(*w);
  RenderView(*w, *w, *w);
  test::ExpectMatchesGolden(*w, GetParam().name);
}

// The view reads only the player's pose from the state and writes only the
// frame: a state and a frame of their own give the world's picture, and the
// world's own frame is left as it was.
TEST_P(GoldenView, IsTheSameFromAStateAndIntoAFrameOfTheirOwn) {
  auto w = test::NewWorld();
  GetParam().setup(*w);
  auto state = std::make_unique<GameState>();
  state->PlayerX = w->PlayerX;
  state->PlayerY = w->PlayerY;
  state->PlayerAngle = w->PlayerAngle;
  auto frame = std::make_unique<Frame>();
  frame->SpriteCount = w->SpriteCount;
  frame->Sprites = w->Sprites;
  w->BackBuffer.fill(7);
  w->ZBuffer.fill(-1.0_r);
  const auto world_frame = std::make_unique<Frame>(*w);
  DrawBackdrop(*frame);
  RenderView(*state, *w, *frame);
  test::ExpectMatchesGolden(*frame, GetParam().name);
  EXPECT_EQ(w->BackBuffer, world_frame->BackBuffer);
  EXPECT_EQ(w->ZBuffer, world_frame->ZBuffer);
  ASSERT_EQ(w->SpriteCount, world_frame->SpriteCount);
  for (std::int32_t i = 1; i <= w->SpriteCount; ++i) {
    EXPECT_EQ(w->Sprites[i].TextureId, world_frame->Sprites[i].TextureId) << i;
    EXPECT_EQ(w->Sprites[i].DistSq, world_frame->Sprites[i].DistSq) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Scenes, GoldenView, ::testing::ValuesIn(kScenes),
                         [](const ::testing::TestParamInfo<Scene>& scene) { return std::string(scene.param.name); });

}  // namespace
}  // namespace dk
