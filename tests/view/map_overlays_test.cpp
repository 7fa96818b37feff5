// The map's markers and the north-up map a player may switch on: each
// marker where the map shows its point, only the things that are there and
// the monsters near the player, and the still maze with a turning arrow.
#include "view/map_overlays.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "view/overhead_map.h"

namespace dk {
namespace {

constexpr std::uint8_t kUnder = kGreyRamp + 20;  // what the 3D view left

std::uint8_t At(const Frame& f, std::int32_t x, std::int32_t y) {
  return f.BackBuffer[static_cast<std::size_t>(y * kScreenWidth + x)];
}

// The pixel at the middle of an aid marker (a plus): the one whose four
// neighbours share its colour.
bool FindPlusCentre(const Frame& f, std::uint8_t colour, std::int32_t* cx, std::int32_t* cy) {
  for (std::int32_t y = 1; y + 1 < kScreenHeight; ++y) {
    for (std::int32_t x = 1; x + 1 < kScreenWidth; ++x) {
      if (At(f, x, y) == colour && At(f, x - 1, y) == colour && At(f, x + 1, y) == colour &&
          At(f, x, y - 1) == colour && At(f, x, y + 1) == colour) {
        *cx = x;
        *cy = y;
        return true;
      }
    }
  }
  return false;
}

std::unique_ptr<World> WorldWithOneAid(Real px, Real py, Real angle, Real ix, Real iy) {
  auto w = std::make_unique<World>();
  w->PlayerX = px;
  w->PlayerY = py;
  w->PlayerAngle = angle;
  for (std::int32_t i = 1; i <= kItemCount; ++i) w->Items[i].Kind = 2;
  w->Items[5] = Item{0, ix, iy};
  w->BackBuffer.fill(kUnder);
  return w;
}

TEST(MapMarkers, EachLandsWhereTheGamesMapShowsItsPoint) {
  struct Case {
    double Angle;
    double Dx, Dy;  // the item from the player
  };
  const Case cases[] = {{0, 5, 0},      {0, 0, -7.3},    {0.7, 3.2, 9.9}, {1.5707963, -4, 2},
                        {2.5, 10.1, 1}, {3.14159, 6, 6}, {4.0, -8.6, -3}, {5.9, 0.4, 20.2}};
  for (const Case& c : cases) {
    const Real px = 30.25_r, py = 33.6_r;
    const Real angle = *ParseReal(std::to_string(c.Angle));
    const Real ix = px + *ParseReal(std::to_string(c.Dx));
    const Real iy = py + *ParseReal(std::to_string(c.Dy));
    auto w = WorldWithOneAid(px, py, angle, ix, iy);
    DrawMapMarkers(*w, false, *w);
    std::int32_t cx = 0, cy = 0;
    ASSERT_TRUE(FindPlusCentre(*w, kAidMarkerColour, &cx, &cy)) << "angle " << c.Angle;
    // The point the game's map shows at that pixel (its step 2.1).
    const double a = c.Angle, k = -0.35;
    const double dr = cy - 100, dc = cx - 160;
    const double wx = dr * k * std::cos(a) + dc * k * std::sin(a) + 30.25;
    const double wy = dr * k * std::cos(a - 1.5707963267948966) + dc * k * std::sin(a - 1.5707963267948966) + 33.6;
    EXPECT_NEAR(wx, 30.25 + c.Dx, 0.36) << "angle " << c.Angle;
    EXPECT_NEAR(wy, 33.6 + c.Dy, 0.36) << "angle " << c.Angle;
  }
  // North up: the marker lies in the square of the item's cell.
  for (const Case& c : cases) {
    const Real ix = 30.25_r + *ParseReal(std::to_string(c.Dx));
    const Real iy = 33.6_r + *ParseReal(std::to_string(c.Dy));
    auto w = WorldWithOneAid(30.25_r, 33.6_r, 1.0_r, ix, iy);
    DrawMapMarkers(*w, true, *w);
    std::int32_t cx = 0, cy = 0;
    ASSERT_TRUE(FindPlusCentre(*w, kAidMarkerColour, &cx, &cy));
    EXPECT_EQ((cy - kNorthUpMapTop) / kNorthUpMapCellPixels, Trunc(ix));
    EXPECT_EQ((cx - kNorthUpMapLeft) / kNorthUpMapCellPixels, Trunc(iy));
  }
}

// How many pixels of each marker colour a world's markers paint.
struct Painted {
  int Aid = 0, Charge = 0, Bottle = 0, Monster = 0, Burning = 0;
};

Painted Count(const Frame& f) {
  Painted p;
  for (const std::uint8_t c : f.BackBuffer) {
    p.Aid += c == kAidMarkerColour;
    p.Charge += c == kChargeMarkerColour;
    p.Bottle += c == kBottleMarkerColour;
    p.Monster += c == kMonsterMarkerColour;
    p.Burning += c == kBurningMarkerColour;
  }
  return p;
}

TEST(MapMarkers, MarkWhatIsThereAndTheMonstersNearby) {
  struct Case {
    const char* What;
    std::function<void(World&)> Put;
    Painted Expected;  // pixels of each colour: a plus 5, an x 5, a bottle 7, a monster 9
  };
  const Case cases[] = {
      {"an aid item", [](World& w) { w.Items[1] = Item{0, 34.5_r, 30.5_r}; }, {5, 0, 0, 0, 0}},
      {"a charge item", [](World& w) { w.Items[32] = Item{1, 28.5_r, 31.5_r}; }, {0, 5, 0, 0, 0}},
      {"an item of no kind", [](World& w) { w.Items[1] = Item{2, 34.5_r, 30.5_r}; }, {}},
      {"a bottle", [](World& w) { w.Bottles[40] = Bottle{25.5_r, 35.5_r, true}; }, {0, 0, 7, 0, 0}},
      {"a bottle taken", [](World& w) { w.Bottles[1] = Bottle{25.5_r, 35.5_r, false}; }, {}},
      {"a monster 7.9 away", [](World& w) { w.Monsters[1] = Monster{1, 37.9_r, 30.0_r, {}, {}, 0, 20}; },
       {0, 0, 0, 9, 0}},
      {"a monster 8 away", [](World& w) { w.Monsters[60] = Monster{2, 30.0_r, 38.0_r, {}, {}, 0, 100}; },
       {0, 0, 0, 9, 0}},
      {"a monster 8.1 away", [](World& w) { w.Monsters[1] = Monster{1, 30.0_r, 21.9_r, {}, {}, 0, 20}; }, {}},
      {"a dead monster", [](World& w) { w.Monsters[1] = Monster{1, 32.0_r, 30.0_r, {}, {}, 0, 0}; }, {}},
      {"a burning monster", [](World& w) { w.Monsters[2] = Monster{2, 26.0_r, 30.0_r, {}, {}, 12, 80}; },
       {0, 0, 0, 0, 9}},
  };
  for (const Case& c : cases) {
    for (const bool north_up : {false, true}) {
      // A zeroed item is an aid item: the world's are of no kind but the case's.
      auto w = WorldWithOneAid(30.0_r, 30.0_r, 2.0_r, 0.0_r, 0.0_r);
      w->Items[5].Kind = 2;
      c.Put(*w);
      w->BackBuffer.fill(kUnder);
      DrawMapMarkers(*w, north_up, *w);
      const Painted p = Count(*w);
      const std::string what = std::string(c.What) + (north_up ? ", north up" : "");
      EXPECT_EQ(p.Aid, c.Expected.Aid) << what;
      EXPECT_EQ(p.Charge, c.Expected.Charge) << what;
      EXPECT_EQ(p.Bottle, c.Expected.Bottle) << what;
      EXPECT_EQ(p.Monster, c.Expected.Monster) << what;
      EXPECT_EQ(p.Burning, c.Expected.Burning) << what;
    }
  }
}

TEST(MapMarkers, TheArrowComesLastInsideADarkEdge) {
  // An item under the player: the arrow stays whole above its marker.
  auto w = WorldWithOneAid(30.5_r, 30.5_r, 0.3_r, 30.5_r, 30.5_r);
  DrawMapMarkers(*w, false, *w);
  const char* rows[] = {".......", "...#...", "..###..", ".#.#.#.", "...#...", "...#...", "......."};
  for (int j = 0; j < 7; ++j) {
    for (int i = 0; i < 7; ++i) {
      const std::uint8_t p = At(*w, 157 + i, 97 + j);
      if (rows[j][i] == '#') {
        EXPECT_EQ(p, kMapArrowColour) << 157 + i << ", " << 97 + j;
      } else {
        EXPECT_NE(p, kMapArrowColour) << 157 + i << ", " << 97 + j;
      }
    }
  }
  // Every cell beside the arrow is dark: nothing bright touches it.
  EXPECT_EQ(At(*w, 159, 98), kMarkerEdgeColour);
  EXPECT_EQ(At(*w, 160, 97), kMarkerEdgeColour);
  EXPECT_EQ(At(*w, 159, 101), kMarkerEdgeColour);
  EXPECT_EQ(At(*w, 161, 103), kMarkerEdgeColour);
}

TEST(NorthUpMap, EveryWallCellASquareTheMazeStillAndTheArrowPointingTheHeading) {
  auto w = std::make_unique<World>();
  const std::pair<std::int32_t, std::int32_t> walls[] = {{0, 0}, {0, 63}, {63, 0}, {5, 9}, {40, 17}};
  for (const auto& [x, y] : walls) w->MapGrid[static_cast<std::size_t>(CellIndex(x, y))] = 3;
  for (std::int32_t eighth = 0; eighth < 8; ++eighth) {
    w->PlayerX = 20.5_r;
    w->PlayerY = 40.5_r;
    w->PlayerAngle = Real(eighth) * (kPi / 4.0_r);
    w->BackBuffer.fill(kUnder);
    DrawNorthUpMap(*w, *w, *w);
    int wall_pixels = 0, arrow_pixels = 0;
    double right = 0, down = 0;
    const std::int32_t ax = kNorthUpMapLeft + 121, ay = kNorthUpMapTop + 61;  // the player's pixel
    for (std::int32_t y = 0; y < kScreenHeight; ++y) {
      for (std::int32_t x = 0; x < kScreenWidth; ++x) {
        const std::uint8_t p = At(*w, x, y);
        if (p == kMapWallColour) {
          ++wall_pixels;
          const std::int32_t cell_x = (y - kNorthUpMapTop) / kNorthUpMapCellPixels;
          const std::int32_t cell_y = (x - kNorthUpMapLeft) / kNorthUpMapCellPixels;
          EXPECT_NE(w->MapGrid[static_cast<std::size_t>(CellIndex(cell_x, cell_y))], 0) << x << ", " << y;
        } else if (p == kMapArrowColour) {
          ++arrow_pixels;
          EXPECT_LE(std::abs(x - ax), 2);
          EXPECT_LE(std::abs(y - ay), 2);
          right += x - ax;
          down += y - ay;
        } else {
          EXPECT_EQ(p, kUnder);
        }
      }
    }
    EXPECT_EQ(wall_pixels, 5 * kNorthUpMapCellPixels * kNorthUpMapCellPixels);
    EXPECT_EQ(arrow_pixels, 9);
    // The arrow's weight lies towards its head: heading 0 (+X) is down the
    // picture, a quarter turn (+Y) right.
    const double a = eighth * 0.7853981633974483;
    const double along = right * std::sin(a) + down * std::cos(a);
    const double across = right * std::cos(a) - down * std::sin(a);
    EXPECT_GT(along, 1.5) << "heading " << eighth << " eighths";
    EXPECT_NEAR(across, 0, 0.01) << "heading " << eighth << " eighths";
  }
}

}  // namespace
}  // namespace dk
