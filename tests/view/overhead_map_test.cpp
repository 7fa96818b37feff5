#include "view/overhead_map.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "support/golden.h"
#include "world/data_files.h"
#include "world/map.h"
#include "world/random.h"

namespace dk {
namespace {

constexpr std::uint8_t kUnder = 7;  // what the 3D view left
constexpr std::uint8_t kWall = 54;
constexpr std::uint8_t kMarker = 254;

std::uint8_t Pixel(const World& w, int x, int y) {
  return w.BackBuffer[static_cast<std::size_t>(y * kScreenWidth + x)];
}

bool IsMarker(int x, int y) {
  return (x == 160 && y >= 98 && y <= 102) || (y == 99 && (x == 159 || x == 161)) ||
         (y == 100 && (x == 158 || x == 162));
}

TEST(OverheadMap, ArrowPointsUpAtTheCentre) {
  auto w = std::make_unique<World>();
  w->PlayerX = 32.5_r;
  w->PlayerY = 32.5_r;
  w->BackBuffer.fill(kUnder);
  DrawOverheadMap(*w, *w, *w);
  const char* rows[] = {"..#..", ".###.", "#.#.#", "..#..", "..#.."};
  for (int j = 0; j < 5; ++j) {
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(Pixel(*w, 158 + i, 98 + j), rows[j][i] == '#' ? kMarker : kUnder) << 158 + i << ", " << 98 + j;
    }
  }
  // An empty maze paints nothing else.
  int changed = 0;
  for (std::uint8_t p : w->BackBuffer) changed += p != kUnder;
  EXPECT_EQ(changed, 9);
}

struct OrientationCase {
  Real Angle;
  std::int32_t WallX, WallY;  // one wall cell near the player at (32.5, 32.5)
  double Up, Right;           // where it must show, in cells from the centre
};

TEST(OverheadMap, TurnsWithTheView) {
  // Facing +X (angle 0) up is +X and right is +Y; facing +Y (pi/2) up is +Y
  // and right is -X: right is always where D walks.
  const OrientationCase cases[] = {
      {0_r, 36, 32, 3.5, 0},     {0_r, 32, 36, 0, 3.5},     {0_r, 28, 32, -4.5, 0},
      {kHalfPi, 32, 36, 3.5, 0}, {kHalfPi, 28, 32, 0, 4.5}, {kHalfPi, 36, 32, 0, -3.5},
      {kPi, 28, 32, 4.5, 0},
  };
  for (const auto& c : cases) {
    auto w = std::make_unique<World>();
    w->PlayerX = 32.5_r;
    w->PlayerY = 32.5_r;
    w->PlayerAngle = c.Angle;
    w->MapGrid[static_cast<std::size_t>(CellIndex(c.WallX, c.WallY))] = 3;
    w->BackBuffer.fill(kUnder);
    DrawOverheadMap(*w, *w, *w);
    double sum_up = 0, sum_right = 0;
    int count = 0;
    for (int y = 0; y < kScreenHeight; ++y) {
      for (int x = 0; x < kScreenWidth; ++x) {
        if (Pixel(*w, x, y) != kWall) continue;
        sum_up += (100 - y) * 0.35;
        sum_right += (x - 160) * 0.35;
        ++count;
      }
    }
    // A cell is 1 / 0.35 pixels wide: about 8 pixels of the same colour.
    ASSERT_GE(count, 4) << "angle " << c.Angle << ", wall " << c.WallX << "," << c.WallY;
    EXPECT_NEAR(sum_up / count, c.Up, 0.5) << "angle " << c.Angle << ", wall " << c.WallX
                                           << "," << c.WallY;
    EXPECT_NEAR(sum_right / count, c.Right, 0.5) << "angle " << c.Angle << ", wall " << c.WallX
                                                 << "," << c.WallY;
  }
}

TEST(OverheadMap, PaintsOnlyWallCellsWithinTheMap) {
  // A maze of nothing but walls, the player near its corner facing +X:
  // screen row 100 + d shows X = 10.5 - 0.35 d and column 160 + d shows
  // Y = 10.5 + 0.35 d. Points with -1 < X < 0 fall in the first row of cells,
  // which is therefore two units wide; points from 64 on are off the map.
  auto w = std::make_unique<World>();
  w->MapGrid.fill(1);
  w->PlayerX = 10.5_r;
  w->PlayerY = 10.5_r;
  w->PlayerAngle = 0_r;
  w->BackBuffer.fill(kUnder);
  DrawOverheadMap(*w, *w, *w);
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      if (IsMarker(x, y)) continue;
      const int dr = y - 100, dc = x - 160;
      const bool inside = dr <= 32 && dc >= -32 && dc <= 152;  // X > -1, Y > -1, Y < 64
      ASSERT_EQ(Pixel(*w, x, y), inside ? kWall : kUnder) << "pixel (" << x << ", " << y << ")";
    }
  }
  // The last painted row, 132, lies at X = -0.7.
  EXPECT_EQ(Pixel(*w, 200, 132), kWall);
  EXPECT_EQ(Pixel(*w, 200, 133), kUnder);
}

TEST(OverheadMap, OpenCellsKeepTheViewUnderneath) {
  auto w = std::make_unique<World>();
  const std::string text = ReadWholeFile(std::filesystem::path(DROSKELM_DATA_DIR) / "Map.Txt");
  LoadMapFromText(*w, text, "Map.Txt");
  w->PlayerAngle = 1.0_r;
  for (std::size_t i = 0; i < w->BackBuffer.size(); ++i) w->BackBuffer[i] = static_cast<std::uint8_t>(100 + i % 7);
  const auto before = w->BackBuffer;
  DrawOverheadMap(*w, *w, *w);
  const Real a1 = -0.35_r * Cos(w->PlayerAngle), b1 = -0.35_r * Sin(w->PlayerAngle);
  const Real a2 = -0.35_r * Cos(w->PlayerAngle - kHalfPi), b2 = -0.35_r * Sin(w->PlayerAngle - kHalfPi);
  int walls = 0;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      if (IsMarker(x, y)) continue;
      const Real wx = Real(y - 100) * a1 + Real(x - 160) * b1 + w->PlayerX;
      const Real wy = Real(y - 100) * a2 + Real(x - 160) * b2 + w->PlayerY;
      const bool on_map = wx > -1_r && wx < 64_r && wy > -1_r && wy < 64_r;
      const bool wall = on_map && w->MapGrid[static_cast<std::size_t>(CellIndex(Trunc(wx), Trunc(wy)))] != 0;
      const std::size_t i = static_cast<std::size_t>(y * kScreenWidth + x);
      ASSERT_EQ(w->BackBuffer[i], wall ? kWall : before[i]) << "pixel (" << x << ", " << y << ")";
      walls += wall;
    }
  }
  EXPECT_GT(walls, 1000);
}

// The map as the game describes it, step by step: the bounds -1..65, the
// solidity test, the truncations in 0..63, the cell.
void ReferenceOverheadMap(World& w) {
  const Real a = w.PlayerAngle;
  const Real a1 = -0.35_r * Cos(a), b1 = -0.35_r * Sin(a);
  const Real a2 = -0.35_r * Cos(a - kHalfPi), b2 = -0.35_r * Sin(a - kHalfPi);
  for (int row = 0; row < kScreenHeight; ++row) {
    for (int column = 0; column < kScreenWidth; ++column) {
      const int dr = row - 100, dc = column - 160;
      const Real wx = Real(dr) * a1 + Real(dc) * b1 + w.PlayerX;
      const Real wy = Real(dr) * a2 + Real(dc) * b2 + w.PlayerY;
      if (!(-1_r < wx && wx < 65_r && -1_r < wy && wy < 65_r)) continue;
      if (!IsBlocked(w, wx, wy)) continue;
      const int cx = Trunc(wx), cy = Trunc(wy);
      if (cx < 0 || cx > 63 || cy < 0 || cy > 63) continue;
      if (w.MapGrid[static_cast<std::size_t>(CellIndex(cx, cy))] != 0) {
        w.BackBuffer[static_cast<std::size_t>(row * kScreenWidth + column)] = kWall;
      }
    }
  }
  const int arrow[][2] = {{159, 99}, {161, 99}, {158, 100}, {162, 100}, {160, 98},
                          {160, 99}, {160, 100}, {160, 101}, {160, 102}};
  for (const auto& p : arrow) w.BackBuffer[static_cast<std::size_t>(p[1] * kScreenWidth + p[0])] = kMarker;
}

// The map against the reference, pixel for pixel: the shipped maze and
// random mazes with open edges, seen from inside, from the edges and from
// beyond them, at axis headings, their neighbours and random ones.
TEST(OverheadMap, MatchesTheMapAsDescribedEverywhere) {
  auto shipped = std::make_unique<World>();
  LoadMapFromText(*shipped, ReadWholeFile(std::filesystem::path(DROSKELM_DATA_DIR) / "Map.Txt"), "Map.Txt");
  Random rng;
  SeedRandom(rng, 5);
  for (int maze = 0; maze < 3; ++maze) {
    auto w = std::make_unique<World>();
    if (maze == 0) {
      w->MapGrid = shipped->MapGrid;
    } else {
      for (auto& cell : w->MapGrid) cell = RandomBelow(rng, 100) < 20 * maze ? static_cast<std::uint8_t>(1 + RandomBelow(rng, 250)) : 0;
    }
    // A hair inside a whole number and beyond the range of the portable
    // build's fixed point too, where it sums the reals.
    const Real places[][2] = {{10.5_r, 20.25_r}, {0.0_r, 0.0_r},   {-0.5_r, 32.0_r}, {63.99_r, 63.99_r},
                              {64.0_r, 10.0_r},  {70.0_r, -5.0_r}, {32.0_r, 64.5_r}, {1.0_r / 3.0_r, 61.7_r},
                              {1.0_r - 1e-18_r, 5.0_r - 1e-17_r}, {-1.0_r + 1e-18_r, 40.0_r + 1e-16_r},
                              {2000.5_r, 3.0_r}};
    const Real angles[] = {0.0_r, kHalfPi, kPi, 3.0_r * kHalfPi, kTwoPi, -0.1_r, 1e-12_r, kHalfPi - 1e-15_r, 7.5_r};
    for (const auto& place : places) {
      for (int k = 0; k < 12; ++k) {
        const Real angle = k < 9 ? angles[k] : RandomReal(rng) * 20.0_r - 10.0_r;
        auto ref = std::make_unique<World>();
        ref->MapGrid = w->MapGrid;
        for (World* v : {w.get(), ref.get()}) {
          v->PlayerX = place[0];
          v->PlayerY = place[1];
          v->PlayerAngle = angle;
          for (std::size_t i = 0; i < v->BackBuffer.size(); ++i) v->BackBuffer[i] = static_cast<std::uint8_t>(i % 251);
        }
        DrawOverheadMap(*w, *w, *w);
        ReferenceOverheadMap(*ref);
        ASSERT_EQ(w->BackBuffer, ref->BackBuffer) << "maze " << maze << " at " << place[0] << ", "
                                                  << place[1] << " angle "
                                                  << angle;
      }
    }
  }
}

TEST(OverheadMap, GoldenPicture) {
  // The shipped maze from the start position, facing the start's way.
  auto w = std::make_unique<World>();
  const std::string text = ReadWholeFile(std::filesystem::path(DROSKELM_DATA_DIR) / "Map.Txt");
  LoadMapFromText(*w, text, "Map.Txt");
  w->PlayerAngle = kPi;
  w->BackBuffer.fill(192);
  DrawOverheadMap(*w, *w, *w);
  golden::ExpectMatches("play", "overhead_map", w->BackBuffer.data());
}

}  // namespace
}  // namespace dk
