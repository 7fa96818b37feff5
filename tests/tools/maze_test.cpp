/*
 * Generates the mazes of the seeds 1 to kSeeds and measures what a player would notice: that the
 * checker passes them, that the start room has ways out, that the rooms differ and are joined in
 * loops, and that wall textures come in regions. Most of these checks are bounds, so the generator
 * may change its mazes within them. The tests at the end follow one maze through MapFileText into
 * the game's own loader and check the characters used for the cells.
 */
#include "maze.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>

#include "map_check.h"
#include "world/map.h"

namespace dk::tools {
namespace {

// The loops run from 1 up to and including this seed. A higher number tries more mazes at the cost
// of a slower test.
constexpr std::uint64_t kSeeds = 25;

TEST(GenerateMaze, TheSameSeedGivesTheSameMapAndAnotherSeedAnother) {
  EXPECT_EQ(MapFileText(GenerateMaze(7)), MapFileText(GenerateMaze(7)));
  EXPECT_NE(MapFileText(GenerateMaze(7)), MapFileText(GenerateMaze(8)));
}

TEST(GenerateMaze, EverySeedGivesAMapTheCheckerPassesWithAllSlotsInUse) {
  for (std::uint64_t seed = 1; seed <= kSeeds; ++seed) {
    // The seed goes in as the file name, so the report printed on a failure says which maze it is.
    const MapReport r = CheckMap(MapFileText(GenerateMaze(seed)), "seed " + std::to_string(seed));
    ASSERT_TRUE(r.Passed()) << FormatReport(r);
    EXPECT_TRUE(r.Warnings.empty()) << FormatReport(r);
    EXPECT_LE(r.DeadEnds.size(), 3u) << seed;
    EXPECT_GT(r.FarCells, 1000) << seed;
    for (int slot = 1; slot <= kTextureSlots; ++slot) {
      EXPECT_GT(r.CellsOfValue[static_cast<std::size_t>(slot)], 0) << "seed " << seed << " slot " << slot;
    }
    // The special slots stay on a few walls; the nine wall textures carry the maze.
    int special = 0;
    // Adds up the wall cells of all slots from 10 on, so the limit holds for them together.
    for (int slot = 10; slot <= kTextureSlots; ++slot) special += r.CellsOfValue[static_cast<std::size_t>(slot)];
    EXPECT_LT(special, 60) << seed;
  }
}

TEST(GenerateMaze, StartsInARoomWithTwoWaysOutLookingAcrossIt) {
  for (std::uint64_t seed = 1; seed <= kSeeds; ++seed) {
    const Maze m = GenerateMaze(seed);
    const Room* home = nullptr;
    for (const Room& room : m.Rooms) {
      if (room.Contains(m.StartRow, m.StartCol)) home = &room;
    }
    ASSERT_NE(home, nullptr) << seed;
    int exits = 0;
    // Walks the room with a rim of one cell round it; Contains leaves out the room itself, so only
    // the rim is counted. A room at row 10 of height 4 covers rows 10 to 13, and its rim lies in
    // rows 9 and 14. Rooms must keep off the edge of the map for this.
    for (int r = home->Row - 1; r <= home->Row + home->Height; ++r) {
      for (int c = home->Col - 1; c <= home->Col + home->Width; ++c) {
        if (!home->Contains(r, c) && m.At(r, c) == 0) ++exits;
      }
    }
    EXPECT_GE(exits, 2) << seed;
    // The player starts facing -X: the whole room lies ahead, and a doorway
    // of the far wall, where there is one, lies straight ahead.
    EXPECT_EQ(m.StartRow, home->Row + home->Height - 1) << seed;
    bool doorway = false;
    // X runs along the rows, so the wall ahead is the row above the room, and the start stands in
    // the room's last row.
    for (int c = home->Col; c < home->Col + home->Width; ++c) doorway = doorway || m.At(home->Row - 1, c) == 0;
    if (doorway) {
      EXPECT_EQ(m.At(home->Row - 1, m.StartCol), 0) << seed;
    }
  }
}

// Rooms count as one place each; the rest of the floor cell by cell. The
// number of independent loops of that graph is edges - places + 1.
int Loops(const Maze& m) {
  auto place = [&](int r, int c) {
    // Rooms get the numbers -1, -2 and so on, which can't clash with a cell index, as those start
    // at 0.
    for (std::size_t i = 0; i < m.Rooms.size(); ++i) {
      if (m.Rooms[i].Contains(r, c)) return -1 - static_cast<int>(i);
    }
    return CellIndex(r, c);
  };
  std::set<int> places;
  std::set<std::pair<int, int>> links;
  for (int r = 0; r < kMapSize; ++r) {
    for (int c = 0; c < kMapSize; ++c) {
      if (m.At(r, c) != 0) continue;
      places.insert(place(r, c));
      // Looking only down and to the right meets each pair of neighbours once. Steps inside one
      // room are no links, and minmax orders the pair so that the set keeps a link between the
      // same two places once.
      if (r + 1 < kMapSize && m.At(r + 1, c) == 0 && place(r, c) != place(r + 1, c)) {
        links.insert(std::minmax(place(r, c), place(r + 1, c)));
      }
      if (c + 1 < kMapSize && m.At(r, c + 1) == 0 && place(r, c) != place(r, c + 1)) {
        links.insert(std::minmax(place(r, c), place(r, c + 1)));
      }
    }
  }
  // Holds for a floor that is all connected. Three places in a ring have 3 links: 3 - 3 + 1 = 1
  // loop; in a row they have 2, which gives 0.
  return static_cast<int>(links.size()) - static_cast<int>(places.size()) + 1;
}

TEST(GenerateMaze, RoomsOfDifferentSizesJoinedWithLoops) {
  for (std::uint64_t seed = 1; seed <= kSeeds; ++seed) {
    const Maze m = GenerateMaze(seed);
    std::set<std::pair<int, int>> sizes;
    // Height and width keep their order, so 5 x 7 and 7 x 5 count as two sizes.
    for (const Room& room : m.Rooms) sizes.insert({room.Height, room.Width});
    EXPECT_GE(m.Rooms.size(), 15u) << seed;
    EXPECT_GE(sizes.size(), 6u) << seed;
    EXPECT_GE(Loops(m), 10) << seed;
  }
}

TEST(GenerateMaze, WallTexturesFormRegions) {
  // Walls side by side mostly share their texture, so a region reads as one.
  for (std::uint64_t seed = 1; seed <= kSeeds; ++seed) {
    const Maze m = GenerateMaze(seed);
    int pairs = 0, same = 0;
    for (int r = 0; r + 1 < kMapSize; ++r) {
      for (int c = 0; c + 1 < kMapSize; ++c) {
        const int v = m.At(r, c);
        // Floor and the slots above 9 take no part, neither here nor as the neighbour below.
        if (v == 0 || v > 9) continue;
        for (int w : {int{m.At(r + 1, c)}, int{m.At(r, c + 1)}}) {
          if (w == 0 || w > 9) continue;
          ++pairs;
          same += v == w ? 1 : 0;
        }
      }
    }
    // More than 80 percent, in whole numbers. A maze without a single pair fails too, as 0 is not
    // greater than 0.
    EXPECT_GT(same * 10, pairs * 8) << seed;
  }
}

TEST(MapFileText, IsReadByTheGameAsGenerated) {
  const Maze m = GenerateMaze(3);
  const std::string text = MapFileText(m);
  // Each of the 64 rows is 64 characters and a two-character line end, 66 bytes.
  EXPECT_EQ(text.size(),
            (std::to_string(m.StartRow + 1) + " " + std::to_string(m.StartCol + 1) + "\r\n").size() + 64u * 66u);
  auto world = std::make_unique<World>();
  LoadMapFromText(*world, text, "Map.Txt");
  // Row 32 is written as 33 and has to come back as 32.5, the middle of the cell.
  EXPECT_EQ(world->PlayerX, Real(m.StartRow) + 0.5_r);
  EXPECT_EQ(world->PlayerY, Real(m.StartCol) + 0.5_r);
  for (int i = 0; i < kMapCells; ++i) {
    ASSERT_EQ(world->MapGrid[static_cast<std::size_t>(i)], m.Cells[static_cast<std::size_t>(i)]) << i;
  }
}

TEST(MapChar, WritesFloorAsABlankAndSlotsAsTheirCharacters) {
  EXPECT_EQ(MapChar(0), ' ');
  EXPECT_EQ(MapChar(1), '1');
  EXPECT_EQ(MapChar(9), '9');
  EXPECT_EQ(MapChar(10), ':');
  EXPECT_EQ(MapChar(15), '?');
  EXPECT_EQ(MapChar(17), 'A');
  // The way back through the game's own reading, which also covers the values not spelled out
  // above.
  for (std::uint8_t v = 0; v <= 17; ++v) EXPECT_EQ(MapCellValue(static_cast<std::uint8_t>(MapChar(v))), v);
}

}  // namespace
}  // namespace dk::tools
