#include "view/map_overlays.h"

#include <array>
#include <optional>
#include <string_view>

#include "gfx/display.h"
#include "view/overhead_map.h"

namespace dk {

namespace {

// A marker's cells, five rows of five, '#' lit; its centre is the middle cell.
using Shape = std::array<std::array<char, 5>, 5>;

constexpr Shape MakeShape(std::string_view a, std::string_view b, std::string_view c, std::string_view d,
                          std::string_view e) {
  Shape s{};
  const std::array<std::string_view, 5> rows = {a, b, c, d, e};
  for (std::size_t r = 0; r < 5; ++r) {
    for (std::size_t k = 0; k < 5; ++k) s[r][k] = rows[r][k];
  }
  return s;
}

constexpr Shape kBottleShape = MakeShape(".....", "..#..", ".###.", ".###.", ".....");
constexpr Shape kAidShape = MakeShape(".....", "..#..", ".###.", "..#..", ".....");
constexpr Shape kChargeShape = MakeShape(".....", ".#.#.", "..#..", ".#.#.", ".....");
constexpr Shape kMonsterShape = MakeShape(".....", ".###.", ".###.", ".###.", ".....");
// The game's arrow, pointing up, and the same pointing up and right.
constexpr Shape kArrowUp = MakeShape("..#..", ".###.", "#.#.#", "..#..", "..#..");
constexpr Shape kArrowUpRight = MakeShape("..###", "...##", "..#.#", ".#...", "#....");

// A quarter turn clockwise on the screen.
constexpr Shape TurnRight(const Shape& s) {
  Shape t{};
  for (std::size_t r = 0; r < 5; ++r) {
    for (std::size_t k = 0; k < 5; ++k) t[r][k] = s[4 - k][r];
  }
  return t;
}

constexpr Shape TurnRight(Shape s, int quarters) {
  for (int i = 0; i < quarters; ++i) s = TurnRight(s);
  return s;
}

bool Lit(const Shape& s, std::int32_t r, std::int32_t k) {
  return r >= 0 && r < 5 && k >= 0 && k < 5 && s[static_cast<std::size_t>(r)][static_cast<std::size_t>(k)] == '#';
}

// The lit cells of the shape centred on (x, y) alone, as the game draws its
// arrow.
void Paint(Frame& frame, std::int32_t x, std::int32_t y, const Shape& shape, std::uint8_t colour) {
  for (std::int32_t r = 0; r < 5; ++r) {
    for (std::int32_t k = 0; k < 5; ++k) {
      if (Lit(shape, r, k)) PutPixelClipped(frame, x + k - 2, y + r - 2, colour);
    }
  }
}

// The shape centred on (x, y) with a dark edge: the edge first, on every
// cell beside a lit one that is not lit itself, then the lit cells.
void Stamp(Frame& frame, std::int32_t x, std::int32_t y, const Shape& shape, std::uint8_t colour) {
  for (std::int32_t r = -1; r <= 5; ++r) {
    for (std::int32_t k = -1; k <= 5; ++k) {
      if (Lit(shape, r, k)) continue;
      bool beside = false;
      for (std::int32_t dr = -1; dr <= 1; ++dr) {
        for (std::int32_t dk = -1; dk <= 1; ++dk) beside = beside || Lit(shape, r + dr, k + dk);
      }
      if (beside) PutPixelClipped(frame, x + k - 2, y + r - 2, kMarkerEdgeColour);
    }
  }
  Paint(frame, x, y, shape, colour);
}

// Far enough off the screen for a marker to show nothing of itself, near
// enough for the pixel sums to stay inside the integer range.
constexpr Real kOffScreen = 512.0_r;

struct Pixel {
  std::int32_t X = 0, Y = 0;
};

// Where a map point lands on the picture.
class Projection {
 public:
  Projection(const GameState& state, bool north_up) : north_up_(north_up), px_(state.PlayerX), py_(state.PlayerY) {
    if (north_up_) return;
    // The factors of the game's map, and the inverse of their matrix: the
    // map point of pixel (column, row) is the player's place plus
    // dr (a1, a2) + dc (b1, b2), dr and dc the row and column from the centre.
    const Real a = state.PlayerAngle;
    a1_ = kMapUnitsPerPixel * Cos(a);
    b1_ = kMapUnitsPerPixel * Sin(a);
    a2_ = kMapUnitsPerPixel * Cos(a - kHalfPi);
    b2_ = kMapUnitsPerPixel * Sin(a - kHalfPi);
    det_ = a1_ * b2_ - b1_ * a2_;
  }

  std::optional<Pixel> Of(Real x, Real y) const {
    Real column{};
    Real row{};
    if (north_up_) {
      column = Real(kNorthUpMapLeft) + y * Real(kNorthUpMapCellPixels);
      row = Real(kNorthUpMapTop) + x * Real(kNorthUpMapCellPixels);
      if (!(Abs(column) < kOffScreen && Abs(row) < kOffScreen)) return std::nullopt;
      // A point inside a cell lands inside the cell's square.
      return Pixel{Trunc(column), Trunc(row)};
    }
    const Real dx = x - px_;
    const Real dy = y - py_;
    row = (b2_ * dx - b1_ * dy) / det_;
    column = (a1_ * dy - a2_ * dx) / det_;
    if (!(Abs(column) < kOffScreen && Abs(row) < kOffScreen)) return std::nullopt;
    return Pixel{kScreenWidth / 2 + Round(column), kScreenHeight / 2 + Round(row)};
  }

 private:
  bool north_up_;
  Real px_, py_;
  Real a1_{}, b1_{}, a2_{}, b2_{}, det_{};
};

// The player's arrow on the north-up map: the game's arrow turned to the
// nearest of eight ways. Heading 0 (+X) points down the picture, a quarter
// turn (+Y) right.
Shape NorthUpArrow(Real heading) {
  std::int32_t eighth = Round(heading / (kPi / 4.0_r)) % 8;
  if (eighth < 0) eighth += 8;
  // Eighth 4 points up, 3 up and right; each quarter turn clockwise is two
  // eighths less.
  if (eighth % 2 == 0) return TurnRight(kArrowUp, ((4 - eighth) / 2 + 4) % 4);
  return TurnRight(kArrowUpRight, ((3 - eighth) / 2 + 4) % 4);
}

}  // namespace

void DrawNorthUpMap(const GameState& state, const Assets& assets, Frame& frame) {
  for (std::int32_t x = 0; x < kMapSize; ++x) {
    for (std::int32_t y = 0; y < kMapSize; ++y) {
      if (assets.MapGrid[static_cast<std::size_t>(CellIndex(x, y))] == 0) continue;
      const std::int32_t left = kNorthUpMapLeft + y * kNorthUpMapCellPixels;
      const std::int32_t top = kNorthUpMapTop + x * kNorthUpMapCellPixels;
      for (std::int32_t r = 0; r < kNorthUpMapCellPixels; ++r) {
        for (std::int32_t k = 0; k < kNorthUpMapCellPixels; ++k) PutPixel(frame, left + k, top + r, kMapWallColour);
      }
    }
  }
  const Projection at(state, true);
  if (const auto p = at.Of(state.PlayerX, state.PlayerY)) {
    Paint(frame, p->X, p->Y, NorthUpArrow(state.PlayerAngle), kMapArrowColour);
  }
}

void DrawMapMarkers(const GameState& state, bool north_up, Frame& frame) {
  const Projection at(state, north_up);
  auto mark = [&](Real x, Real y, const Shape& shape, std::uint8_t colour) {
    if (const auto p = at.Of(x, y)) Stamp(frame, p->X, p->Y, shape, colour);
  };
  for (std::int32_t i = 1; i <= kItemCount; ++i) {
    const Item& item = state.Items[i];
    if (item.Kind == 0) mark(item.X, item.Y, kAidShape, kAidMarkerColour);
    if (item.Kind == 1) mark(item.X, item.Y, kChargeShape, kChargeMarkerColour);
  }
  for (std::int32_t i = 1; i <= kBottleCount; ++i) {
    const Bottle& bottle = state.Bottles[i];
    if (bottle.Active) mark(bottle.X, bottle.Y, kBottleShape, kBottleMarkerColour);
  }
  const Real reach_squared = kMarkedMonsterReach * kMarkedMonsterReach;
  for (std::int32_t i = 1; i <= kMonsterCount; ++i) {
    const Monster& m = state.Monsters[i];
    if (m.Health <= 0) continue;
    const Real dx = m.X - state.PlayerX;
    const Real dy = m.Y - state.PlayerY;
    if (!(dx * dx + dy * dy <= reach_squared)) continue;
    mark(m.X, m.Y, kMonsterShape, m.BurnTimer > 0 ? kBurningMarkerColour : kMonsterMarkerColour);
  }
  if (north_up) {
    mark(state.PlayerX, state.PlayerY, NorthUpArrow(state.PlayerAngle), kMapArrowColour);
  } else {
    // The game's arrow stands at the centre, pointing up, whatever the heading.
    Stamp(frame, kScreenWidth / 2, kScreenHeight / 2, kArrowUp, kMapArrowColour);
  }
}

}  // namespace dk
