/*
 * Loads the maze and start position from text, and tells whether a point is solid. Loading reads
 * the file, turns away an empty or LF-only one, parses the rest into the world, then checks that
 * the monsters and bottles have room. That check and the solidity test share the wall margins, so
 * they must stay in step.
 */
#include "world/map.h"

#include <algorithm>

#include "base/os.h"
#include "world/text_reader.h"

namespace dk {

namespace {
constexpr Real kWallMargin = 0.2_r;
constexpr Real kFarMargin = 0.8_r;
constexpr Real kPlacementDistance = 10.0_r;

bool Wall(const World& w, std::int32_t r, std::int32_t c) { return w.MapGrid[CellIndex(r, c)] != 0; }
}  // namespace

std::uint8_t MapCellValue(std::uint8_t ch) {
  if (ch == 32) return 0;
  return static_cast<std::uint8_t>(ch - 48);
}

void LoadMapFromText(World& world, const std::string& bytes, const std::string& name) {
  TextReader in(bytes);
  std::string why;
  auto x = in.ReadReal(&why);
  if (!x) throw LoadError(name + ": start position X: " + why);
  auto y = in.ReadReal(&why);
  if (!y) throw LoadError(name + ": start position Y: " + why);
  in.SkipLine();
  world.PlayerX = *x;
  world.PlayerY = *y;
  // A start of 5 in the file becomes 4.5, the middle of cell 4.
  world.PlayerX = world.PlayerX - 0.5_r;
  world.PlayerY = world.PlayerY - 0.5_r;
  for (std::int32_t row = 0; row < kMapSize; ++row) {
    for (std::int32_t col = 0; col < kMapSize; ++col) {
      world.MapGrid[CellIndex(row, col)] = MapCellValue(in.ReadChar());
    }
    // Drops whatever follows column 63, line end included, so the next row starts at its own first
    // character.
    in.SkipLine();
  }
}

void LoadMap(World& world, const DataDir& data) {
  const auto path = data.Resolve(kMapFileName);
  const std::string bytes = ReadWholeFile(path);
  const std::string name = Utf8OfPath(path);
  if (bytes.empty()) throw LoadError(name + ": the file is empty");
  if (HasLfOnlyLineEnds(bytes)) {
    throw LoadError(name + ": the file has LF line ends; the map format needs CR LF (convert it, e.g. with unix2dos)");
  }
  LoadMapFromText(world, bytes, name);
  // Needs the parsed grid and start, so it comes last; when it throws, the world already holds the
  // new map.
  if (!HasFreePlaceBeyond(world, world.PlayerX, world.PlayerY, kPlacementDistance)) {
    throw LoadError(name + ": no free place farther than 10 from the start for the monsters and bottles");
  }
}

bool IsBlocked(const World& world, Real x, Real y) {
  // Coordinates wrap: x = 64.3 falls in row 0. The neighbour tests below don't wrap, so the map's
  // outer edge adds no margin.
  const std::int32_t r = Trunc(x) & 63;
  const std::int32_t c = Trunc(y) & 63;
  if (Wall(world, r, c)) return true;
  const Real fx = Frac(x);
  const Real fy = Frac(y);
  // With a wall in row 4, x = 5.1 is blocked and x = 5.2 is not.
  if (r > 0 && Wall(world, r - 1, c) && fx < kWallMargin) return true;
  if (r < 63 && Wall(world, r + 1, c) && fx > kFarMargin) return true;
  if (c > 0 && Wall(world, r, c - 1) && fy < kWallMargin) return true;
  if (c < 63 && Wall(world, r, c + 1) && fy > kFarMargin) return true;
  return false;
}

bool HasFreePlaceBeyond(const World& world, Real x, Real y, Real distance) {
  // Placement draws points in [0, 64) x [0, 64). The free part of a floor cell
  // is a rectangle: the cell less a 0.2 strip along each side that faces a
  // wall. Its farthest corner from the start decides; a hair inside keeps the
  // strict comparisons of the solidity test and of the distance honest.
  constexpr Real kInside = 1e-9_r;
  for (std::int32_t r = 0; r < kMapSize; ++r) {
    for (std::int32_t c = 0; c < kMapSize; ++c) {
      if (Wall(world, r, c)) continue;
      const Real x0 = Real(r) + ((r > 0 && Wall(world, r - 1, c)) ? kWallMargin : 0.0_r) + kInside;
      const Real x1 = Real(r) + ((r < 63 && Wall(world, r + 1, c)) ? kFarMargin : 1.0_r) - kInside;
      const Real y0 = Real(c) + ((c > 0 && Wall(world, r, c - 1)) ? kWallMargin : 0.0_r) + kInside;
      const Real y1 = Real(c) + ((c < 63 && Wall(world, r, c + 1)) ? kFarMargin : 1.0_r) - kInside;
      // Taking the farther side on each axis gives the farthest corner: from (4.5, 4.5), open cell
      // (12, 12) reaches almost 8.5 both ways, about 144.5 squared against 100.
      const Real dx = std::max(Abs(x0 - x), Abs(x1 - x));
      const Real dy = std::max(Abs(y0 - y), Abs(y1 - y));
      if (dx * dx + dy * dy > distance * distance) return true;
    }
  }
  return false;
}

}  // namespace dk
