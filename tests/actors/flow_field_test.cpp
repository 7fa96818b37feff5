#include "actors/flow_field.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "actors_support.h"
#include "world/map.h"
#include "world/random.h"

namespace dk {
namespace {

std::uint16_t Cost(const World& w, std::int32_t x, std::int32_t y) { return w.PathCost[CellIndex(x, y)]; }
bool Visited(const World& w, std::int32_t x, std::int32_t y) { return w.PathVisited[CellIndex(x, y)] != 0; }
std::pair<int, int> From(const World& w, std::int32_t x, std::int32_t y) {
  const PathCell c = w.PathFrom[CellIndex(x, y)];
  return {c.X, c.Y};
}

void PutPlayer(World& w, Real x, Real y) {
  w.PlayerX = x;
  w.PlayerY = y;
}

TEST(UpdateFlowField, SearchesOnlyWhenThePlayerChangesCell) {
  auto w = test::OpenWorld();
  PutPlayer(*w, 20.5_r, 20.5_r);
  UpdateFlowField(*w);  // the forgotten origin matches no cell
  EXPECT_TRUE(w->PathChanged);
  EXPECT_EQ(w->PathOriginX, 20);
  EXPECT_EQ(w->PathOriginY, 20);
  EXPECT_EQ(Cost(*w, 22, 20), 4);

  w->PathChanged = false;
  w->PathCost[CellIndex(22, 20)] = 999;  // a search would put it back
  for (const auto& p : {std::pair{20.01_r, 20.99_r}, {20.99_r, 20.0_r}, {20.0_r, 20.0_r}}) {
    PutPlayer(*w, p.first, p.second);
    UpdateFlowField(*w);
    EXPECT_FALSE(w->PathChanged);
    EXPECT_EQ(Cost(*w, 22, 20), 999);
  }
  PutPlayer(*w, 21.0_r, 20.5_r);
  UpdateFlowField(*w);
  EXPECT_TRUE(w->PathChanged);
  EXPECT_EQ(w->PathOriginX, 21);
  EXPECT_EQ(Cost(*w, 22, 20), 2);
  for (const auto& q : w->PathQueues) EXPECT_EQ(q->Count, 0);

  ResetFlowFieldOrigin(*w);
  EXPECT_EQ(w->PathOriginX, kPathOriginNone);
  EXPECT_FALSE(w->PathChanged);
  UpdateFlowField(*w);
  EXPECT_TRUE(w->PathChanged);
}

TEST(UpdateFlowField, CostsAndPredecessorsAroundAnOriginInOpenFloor) {
  auto w = test::OpenWorld();
  PutPlayer(*w, 30.5_r, 30.5_r);
  UpdateFlowField(*w);
  constexpr int O = 30;
  struct Case {
    int dx, dy, cost, fx, fy;
  } cases[] = {
      {0, 0, 0, 0, 0},    {1, 0, 2, 0, 0},   {-1, 0, 2, 0, 0},  {0, 1, 2, 0, 0},   {0, -1, 2, 0, 0},
      {1, 1, 3, 0, 0},    {-1, 1, 3, 0, 0},  {1, -1, 3, 0, 0},  {-1, -1, 3, 0, 0}, {2, 0, 4, 1, 0},
      {2, 1, 5, 1, 0},    {1, 2, 5, 0, 1},   {2, 2, 6, 1, 1},   {3, 1, 7, 2, 0},   {-2, 0, 4, -1, 0},
      {0, -2, 4, 0, -1},  {-2, -2, 6, -1, -1}, {10, 1, 21, 9, 0}, {11, 0, 22, 10, 0}, {10, 2, 22, 9, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "cell O + (" << c.dx << ", " << c.dy << ")");
    EXPECT_TRUE(Visited(*w, O + c.dx, O + c.dy));
    EXPECT_EQ(Cost(*w, O + c.dx, O + c.dy), c.cost);
    EXPECT_EQ(From(*w, O + c.dx, O + c.dy), (std::pair<int, int>{O + c.fx, O + c.fy}));
  }
  // Every cell of the open grid is reached; the corners lie farthest.
  for (int x = 0; x < kMapSize; ++x)
    for (int y = 0; y < kMapSize; ++y) ASSERT_TRUE(Visited(*w, x, y));
  EXPECT_EQ(Cost(*w, 63, 63), 2 * 33 + 33);
  EXPECT_EQ(Cost(*w, 0, 0), 3 * 30);
}

// The step between the centres of two free cells next to one wall.
struct DiagonalCase {
  int sx, sy;  // the step
  int wx, wy;  // the wall, relative to the cell the step starts from
  bool clear;
};

TEST(PathClear, DiagonalStepsNextToWalls) {
  const DiagonalCase cases[] = {
      // (+1, +1) and (-1, -1): a wall in either side cell stops them.
      {1, 1, 1, 0, false},  {1, 1, 0, 1, false},  {-1, -1, -1, 0, false}, {-1, -1, 0, -1, false},
      // (+1, -1): only the wall at (cx + 1, cy) stops it.
      {1, -1, 1, 0, false}, {1, -1, 0, -1, true},
      // (-1, +1): only the wall at (cx, cy + 1) stops it.
      {-1, 1, 0, 1, false}, {-1, 1, -1, 0, true},
      // Walls off to the side never matter.
      {1, 1, -1, 0, true},  {1, 1, 0, -1, true},  {1, 1, 2, 2, true},
  };
  constexpr int C = 20;
  for (const auto& c : cases) {
    auto w = test::OpenWorld();
    test::SetWall(*w, C + c.wx, C + c.wy);
    EXPECT_EQ(PathClear(*w, Real(C) + 0.5_r, Real(C) + 0.5_r, Real(C + c.sx) + 0.5_r, Real(C + c.sy) + 0.5_r), c.clear)
        << "step (" << c.sx << ", " << c.sy << ") wall at (" << c.wx << ", " << c.wy << ")";
  }
  // Both side cells walls: never, in any of the four diagonal directions.
  for (const auto& s : {std::pair{1, 1}, {1, -1}, {-1, 1}, {-1, -1}}) {
    auto w = test::OpenWorld();
    test::SetWall(*w, C + s.first, C);
    test::SetWall(*w, C, C + s.second);
    EXPECT_FALSE(PathClear(*w, Real(C) + 0.5_r, Real(C) + 0.5_r, Real(C + s.first) + 0.5_r, Real(C + s.second) + 0.5_r));
  }
}

TEST(PathClear, StraightStepBetweenFreeCellsInACorridorPasses) {
  auto w = test::OpenWorld();
  for (int x = 18; x <= 23; ++x) {
    test::SetWall(*w, x, 19);
    test::SetWall(*w, x, 21);
  }
  EXPECT_TRUE(PathClear(*w, 20.5_r, 20.5_r, 21.5_r, 20.5_r));
  EXPECT_TRUE(PathClear(*w, 21.5_r, 20.5_r, 20.5_r, 20.5_r));
}

TEST(PathClear, TestsThreePointsAndTheEndButNeverTheStart) {
  auto w = test::OpenWorld();
  test::SetWall(*w, 10, 10);
  // Start inside the wall, the four points beyond it: clear.
  EXPECT_TRUE(PathClear(*w, 10.5_r, 10.5_r, 14.5_r, 10.5_r));
  // The same segment the other way ends in the wall.
  EXPECT_FALSE(PathClear(*w, 14.5_r, 10.5_r, 10.5_r, 10.5_r));
  // The quarter point in the wall's margin is enough to stop it.
  EXPECT_FALSE(PathClear(*w, 10.5_r, 10.5_r, 12.5_r, 10.5_r));
  // Only the four points count: a long segment whose points miss the wall
  // (and its margins) passes straight over it.
  auto w2 = test::OpenWorld();
  test::SetWall(*w2, 10, 11);
  EXPECT_TRUE(PathClear(*w2, 10.5_r, 10.25_r, 10.5_r, 18.25_r));
  EXPECT_FALSE(PathClear(*w2, 10.5_r, 10.25_r, 10.5_r, 14.25_r));
}

TEST(UpdateFlowField, DiagonalBlockedByAWallGoesRoundStraight) {
  auto w = test::OpenWorld();
  test::SetWall(*w, 31, 30);  // the cell (cx + 1, cy)
  PutPlayer(*w, 30.5_r, 30.5_r);
  UpdateFlowField(*w);
  EXPECT_FALSE(Visited(*w, 31, 30));
  EXPECT_EQ(Cost(*w, 31, 31), 4);  // via (30, 31), not the diagonal
  EXPECT_EQ(From(*w, 31, 31), (std::pair<int, int>{30, 31}));
  EXPECT_EQ(Cost(*w, 31, 29), 4);  // (+1, -1) is stopped by the same wall
  // The wall at (cx, cy - 1) leaves (+1, -1) open.
  auto w2 = test::OpenWorld();
  test::SetWall(*w2, 30, 29);
  PutPlayer(*w2, 30.5_r, 30.5_r);
  UpdateFlowField(*w2);
  EXPECT_EQ(Cost(*w2, 31, 29), 3);
  EXPECT_EQ(From(*w2, 31, 29), (std::pair<int, int>{30, 30}));
}

TEST(UpdateFlowField, ClosedOffCellsStayUnvisitedAndKeepTheirOldPredecessor) {
  auto w = test::OpenWorld();
  test::WallRing(*w, 40, 40, 44, 44);  // a closed room
  PutPlayer(*w, 42.5_r, 42.5_r);          // first inside it
  UpdateFlowField(*w);
  EXPECT_EQ(Cost(*w, 44, 44), 6);
  EXPECT_EQ(From(*w, 44, 44), (std::pair<int, int>{43, 43}));
  EXPECT_FALSE(Visited(*w, 10, 10));

  PutPlayer(*w, 10.5_r, 10.5_r);  // then outside
  UpdateFlowField(*w);
  for (int x = 40; x <= 44; ++x) {
    for (int y = 40; y <= 44; ++y) {
      EXPECT_FALSE(Visited(*w, x, y));
      EXPECT_EQ(Cost(*w, x, y), 0);
    }
  }
  EXPECT_EQ(From(*w, 44, 44), (std::pair<int, int>{43, 43}));  // stale, from the first search
  EXPECT_FALSE(Visited(*w, 39, 40));                            // the wall itself
  EXPECT_TRUE(Visited(*w, 38, 40));
}

TEST(UpdateFlowField, APlayerInsideAWallReachesNothing) {
  auto w = test::OpenWorld();
  test::SetWall(*w, 12, 12);
  PutPlayer(*w, 12.5_r, 12.5_r);
  UpdateFlowField(*w);
  int visited = 0;
  for (auto v : w->PathVisited) visited += v;
  EXPECT_EQ(visited, 1);  // only the origin itself
  EXPECT_EQ(From(*w, 12, 12), (std::pair<int, int>{12, 12}));
}

TEST(UpdateFlowField, APlayerBeyondTheEdgeIsFoldedIntoTheGrid) {
  struct Case {
    Real x, y;
    int cx, cy;
  } cases[] = {
      {-0.5_r, 5.5_r, 0, 5},  {-1.5_r, 5.5_r, 63, 5},   {64.5_r, 5.5_r, 0, 5},   {5.5_r, -63.5_r, 5, 1},
      {130.25_r, 70.0_r, 2, 6}, {1e30_r, -1e30_r, 0, 0}, {-2147483648.5_r, 3.5_r, 0, 3},
  };
  for (const auto& c : cases) {
    auto w = test::OpenWorld();
    PutPlayer(*w, c.x, c.y);
    UpdateFlowField(*w);
    EXPECT_EQ(w->PathOriginX, c.cx) << c.x;
    EXPECT_EQ(w->PathOriginY, c.cy) << c.y;
    EXPECT_TRUE(Visited(*w, c.cx, c.cy));
    EXPECT_EQ(From(*w, c.cx, c.cy), (std::pair<int, int>{c.cx, c.cy}));
    w->PathChanged = false;
    UpdateFlowField(*w);  // the folded cell is the stored origin: no new search
    EXPECT_FALSE(w->PathChanged);
  }
}

TEST(PushPathCell, AFullQueueTakesNoMore) {
  auto w = test::OpenWorld();
  for (std::int32_t i = 0; i < kPathQueueCells; ++i) ASSERT_TRUE(PushPathCell(*w, 2, i % 64, i / 64));
  EXPECT_EQ(w->PathQueues[2]->Count, kPathQueueCells);
  EXPECT_FALSE(PushPathCell(*w, 2, 5, 6));
  EXPECT_EQ(w->PathQueues[2]->Count, kPathQueueCells);
  EXPECT_EQ(w->PathQueues[2]->Cells[kPathQueueCells - 1].X, (kPathQueueCells - 1) % 64);
  EXPECT_EQ(w->PathQueues[3]->Count, 0);
  EXPECT_TRUE(PushPathCell(*w, 3, 5, 6));
  // The next search starts from empty queues again.
  w->PlayerX = w->PlayerY = 0.5_r;
  UpdateFlowField(*w);
  for (const auto& q : w->PathQueues) EXPECT_EQ(q->Count, 0);
  EXPECT_EQ(Cost(*w, 63, 0), 126);
}

TEST(UpdateFlowField, ShippedMazeEveryChainLeadsHomeFallingByTwoOrThree) {
  auto w = test::OpenWorld();
  LoadMap(*w, DataDir(DROSKELM_DATA_DIR));
  UpdateFlowField(*w);
  const int ox = w->PathOriginX, oy = w->PathOriginY;
  int reached = 0;
  for (int x = 0; x < kMapSize; ++x) {
    for (int y = 0; y < kMapSize; ++y) {
      if (!Visited(*w, x, y)) continue;
      ++reached;
      ASSERT_EQ(w->MapGrid[CellIndex(x, y)], 0);
      int cx = x, cy = y, steps = 0;
      while (cx != ox || cy != oy) {
        const auto [fx, fy] = From(*w, cx, cy);
        const int manhattan = std::abs(fx - cx) + std::abs(fy - cy);
        ASSERT_TRUE(std::abs(fx - cx) <= 1 && std::abs(fy - cy) <= 1 && manhattan >= 1);
        ASSERT_TRUE(Visited(*w, fx, fy));
        ASSERT_EQ(Cost(*w, cx, cy) - Cost(*w, fx, fy), manhattan == 2 ? 3 : 2);
        cx = fx;
        cy = fy;
        ASSERT_LT(++steps, 4096);
      }
    }
  }
  EXPECT_GT(reached, 2000);
}

TEST(NeighborDirections, WholeNumberStepsAreTheRealOnes) {
  for (std::size_t d = 0; d < 8; ++d) {
    EXPECT_EQ(static_cast<Real>(kNeighborStepX[d]), kNeighborDX[d]) << d;
    EXPECT_EQ(static_cast<Real>(kNeighborStepY[d]), kNeighborDY[d]) << d;
  }
}

// StepClear against PathClear from centre to centre, for every pattern of
// walls in the 3 x 3 cells round the start cell (wall value 1 or 200), every
// direction that stays in the grid, at cells in the middle, along the edges
// and in the corners of the grid.
TEST(StepClear, AnswersAsPathClearForEveryNeighbourhood) {
  const std::pair<int, int> places[] = {{30, 30}, {0, 30}, {63, 30}, {30, 0}, {30, 63},
                                        {0, 0},   {63, 63}, {0, 63},  {63, 0}, {1, 62}};
  auto w = test::OpenWorld();
  for (const auto& [cx, cy] : places) {
    for (int pattern = 0; pattern < 512; ++pattern) {
      w->MapGrid.fill(0);
      for (int k = 0; k < 9; ++k) {
        const int x = cx + k / 3 - 1, y = cy + k % 3 - 1;
        if (x < 0 || x > 63 || y < 0 || y > 63 || ((pattern >> k) & 1) == 0) continue;
        test::SetWall(*w, x, y, k % 2 == 0 ? 1 : 200);
      }
      for (int d = 0; d < 8; ++d) {
        const int nx = cx + Trunc(kNeighborDX[d]), ny = cy + Trunc(kNeighborDY[d]);
        if (nx < 0 || nx > 63 || ny < 0 || ny > 63) continue;
        ASSERT_EQ(StepClear(*w, cx, cy, d), PathClear(*w, Real(cx) + 0.5_r, Real(cy) + 0.5_r, Real(nx) + 0.5_r, Real(ny) + 0.5_r))
            << "cell " << cx << "," << cy << " pattern " << pattern << " direction " << d;
      }
    }
  }
}

// The search as the game describes it, word for word: the clearance test by
// PathClear, made before the visited test.
void ReferenceFlowField(World& w) {
  for (auto& q : w.PathQueues) q->Count = 0;
  int current = 0;
  const int px = GridCell(w.PlayerX), py = GridCell(w.PlayerY);
  if (px == w.PathOriginX && py == w.PathOriginY) return;
  PushPathCell(w, 0, px, py);
  w.PathOriginX = px;
  w.PathOriginY = py;
  w.PathChanged = true;
  w.PathVisited.fill(0);
  w.PathCost.fill(0);
  w.PathVisited[CellIndex(px, py)] = 1;
  w.PathFrom[CellIndex(px, py)] = PathCell{static_cast<std::int8_t>(px), static_cast<std::int8_t>(py)};
  auto any = [&w] {
    for (const auto& q : w.PathQueues) {
      if (q->Count != 0) return true;
    }
    return false;
  };
  while (any()) {
    PathQueue& bucket = *w.PathQueues[current];
    const int n = bucket.Count;
    for (int k = 0; k < n; ++k) {
      const int cx = bucket.Cells[k].X, cy = bucket.Cells[k].Y;
      for (int d = 0; d < 8; ++d) {
        const int nx = cx + Trunc(kNeighborDX[d]), ny = cy + Trunc(kNeighborDY[d]);
        if (nx < 0 || nx > 63 || ny < 0 || ny > 63) continue;
        if (!PathClear(w, Real(cx) + 0.5_r, Real(cy) + 0.5_r, Real(nx) + 0.5_r, Real(ny) + 0.5_r)) continue;
        if (w.PathVisited[CellIndex(nx, ny)] != 0) continue;
        const int s = std::abs(nx - cx) + std::abs(ny - cy) == 2 ? 3 : 2;
        w.PathVisited[CellIndex(nx, ny)] = 1;
        w.PathFrom[CellIndex(nx, ny)] = PathCell{static_cast<std::int8_t>(cx), static_cast<std::int8_t>(cy)};
        PushPathCell(w, (current + s) % 4, nx, ny);
        w.PathCost[CellIndex(nx, ny)] = static_cast<std::uint16_t>(w.PathCost[CellIndex(cx, cy)] + s);
      }
    }
    bucket.Count = 0;
    current = (current + 1) % 4;
  }
}

void ExpectSameField(const World& a, const World& b, const std::string& what) {
  ASSERT_EQ(a.PathOriginX, b.PathOriginX) << what;
  ASSERT_EQ(a.PathOriginY, b.PathOriginY) << what;
  ASSERT_EQ(a.PathChanged, b.PathChanged) << what;
  for (int i = 0; i < kMapCells; ++i) {
    ASSERT_EQ(a.PathVisited[i], b.PathVisited[i]) << what << ", cell " << i;
    ASSERT_EQ(a.PathCost[i], b.PathCost[i]) << what << ", cell " << i;
    ASSERT_EQ(a.PathFrom[i].X, b.PathFrom[i].X) << what << ", cell " << i;
    ASSERT_EQ(a.PathFrom[i].Y, b.PathFrom[i].Y) << what << ", cell " << i;
  }
  for (int q = 0; q < 4; ++q) ASSERT_EQ(a.PathQueues[q]->Count, b.PathQueues[q]->Count) << what;
}

// The search against the reference over whole maps: the shipped maze and
// random ones from sparse to dense, with and without a wall round the edge,
// from a run of player positions, each search following the one before so
// that stale predecessors are compared too.
TEST(UpdateFlowField, MatchesTheSearchAsDescribedOverWholeMaps) {
  struct MapCase {
    const char* name;
    int wall_percent;  // -1: the shipped maze
    bool border;
  };
  const MapCase maps[] = {{"shipped", -1, true}, {"sparse", 10, false}, {"half", 35, true},
                          {"dense", 55, false},  {"open", 0, false},    {"walled", 25, true}};
  for (const MapCase& m : maps) {
    auto fast = test::OpenWorld();
    auto slow = test::OpenWorld();
    if (m.wall_percent < 0) {
      LoadMap(*fast, DataDir(DROSKELM_DATA_DIR));
    } else {
      Random rng;
      SeedRandom(rng, static_cast<std::uint64_t>(m.wall_percent) + 7);
      for (int i = 0; i < kMapCells; ++i) {
        const int x = i / 64, y = i % 64;
        const bool edge = x == 0 || y == 0 || x == 63 || y == 63;
        if ((m.border && edge) || RandomBelow(rng, 100) < m.wall_percent) {
          fast->MapGrid[i] = static_cast<std::uint8_t>(1 + RandomBelow(rng, 30));
        }
      }
    }
    slow->MapGrid = fast->MapGrid;
    Random where;
    SeedRandom(where, 99);
    for (int search = 0; search < 12; ++search) {
      const Real x = RandomReal(where) * 64.0_r;
      const Real y = RandomReal(where) * 64.0_r;
      for (World* w : {fast.get(), slow.get()}) PutPlayer(*w, x, y);
      UpdateFlowField(*fast);
      ReferenceFlowField(*slow);
      ExpectSameField(*fast, *slow, std::string(m.name) + " search " + std::to_string(search));
    }
  }
}

}  // namespace
}  // namespace dk
