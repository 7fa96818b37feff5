#include "view/render_view.h"

#include <array>
#include <cmath>

#include "base/real.h"
#include "view/sprites.h"

namespace dk {

namespace {

constexpr Real kThreeHalfPi = 3.0L * kPi / 2.0L;
constexpr Real kAxisNear = 0.0001L;
constexpr Real kSteepSlope = 10000.0L;
constexpr Real kMinDepth = 0.0001L;

// Depth of a lattice point: its distance from the eye along the view
// direction, in units of 0.9 map units (the ray runs in half cells).
Real DepthOf(const RayState& ray, Real cos_offset, Real x, Real y) {
  const Real dx = x - ray.EyeX;
  const Real dy = y - ray.EyeY;
  Real z = cos_offset * std::sqrt(dx * dx + dy * dy) / 1.8L;
  if (z < kMinDepth) z = kMinDepth;
  return z;
}

bool SignDiffers(Real value, Real step) { return (value < 0.0L) != (step < 0.0L); }

Real ComputeColumnOffset(std::int32_t column) { return std::atan(static_cast<Real>(column) / 160.0L - 1.0L); }

// The angle of every screen column from the view direction, and its cosine,
// which every depth of the column is scaled by. They depend on nothing but
// the column, so they are worked out once, when the program starts, with
// the same functions on the same arguments as a column would use.
struct ColumnAngle {
  Real Offset = 0;
  Real Cos = 0;
};

std::array<ColumnAngle, kScreenWidth> ComputeColumnAngles() {
  std::array<ColumnAngle, kScreenWidth> angles;
  for (std::int32_t c = 0; c < kScreenWidth; ++c) {
    const Real offset = ComputeColumnOffset(c);
    angles[static_cast<std::size_t>(c)] = ColumnAngle{offset, std::cos(offset)};
  }
  return angles;
}

const std::array<ColumnAngle, kScreenWidth> kColumnAngles = ComputeColumnAngles();

bool OnScreen(std::int32_t column) { return column >= 0 && column < kScreenWidth; }

Real CosOfColumnOffset(std::int32_t column, Real offset) {
  return OnScreen(column) ? kColumnAngles[static_cast<std::size_t>(column)].Cos : std::cos(offset);
}

}  // namespace

Real ColumnOffsetOf(std::int32_t column) {
  return OnScreen(column) ? kColumnAngles[static_cast<std::size_t>(column)].Offset : ComputeColumnOffset(column);
}

Real NormaliseRayAngle(Real angle) {
  while (angle < 0.0L) angle = angle + kTwoPi;
  while (angle > kTwoPi) angle = angle - kTwoPi;
  return angle;
}

void SetupRayDirection(RayState& ray) { SetupRayDirection(ray, std::sin(ray.RayAngle), std::cos(ray.RayAngle)); }

void SetupRayDirection(RayState& ray, Real sin_angle, Real cos_angle) {
  const Real a = ray.RayAngle;
  ray.StepX = (kHalfPi < a && a < kThreeHalfPi) ? -1.0L : 1.0L;
  ray.StepY = a > kPi ? -1.0L : 1.0L;
  ray.StepXPositive = ray.StepX > 0.0L;
  ray.StepYNegative = ray.StepY < 0.0L;
  if (std::fabs(a) < kAxisNear) {
    ray.XPerY = kSteepSlope;
    ray.YPerX = 0.0L;
  } else if (std::fabs(a - kPi) < kAxisNear) {
    ray.XPerY = -kSteepSlope;
    ray.YPerX = 0.0L;
  } else if (std::fabs(a - kHalfPi) < kAxisNear) {
    ray.XPerY = 0.0L;
    ray.YPerX = kSteepSlope;
  } else if (std::fabs(a - kThreeHalfPi) < kAxisNear) {
    ray.XPerY = 0.0L;
    ray.YPerX = -kSteepSlope;
  } else {
    // Kept as the game had it: a ray just below 2pi is not caught above and
    // takes the tangent, however steep.
    ray.YPerX = sin_angle / cos_angle;
    ray.XPerY = 1.0L / ray.YPerX;
  }
}

Real FirstGridLine(Real from, Real to) {
  const Real low = from < to ? from : to;
  const Real high = from < to ? to : from;
  const std::int32_t start = Trunc(from);
  for (std::int32_t k = -3; k <= 3; ++k) {
    const Real line = static_cast<Real>(start) + static_cast<Real>(k);
    if (line >= low && line <= high) return line;
  }
  return from;  // only for a position too wild to have a line near it
}

void InitCrossings(RayState& ray) {
  if (ray.XPerY != 0.0L && SignDiffers(ray.XPerY, ray.StepX)) ray.XPerY = -ray.XPerY;
  if (ray.YPerX != 0.0L && SignDiffers(ray.YPerX, ray.StepY)) ray.YPerX = -ray.YPerX;
  ray.XLineX = FirstGridLine(ray.CurX, ray.CurX + ray.StepX);
  ray.XLineY = std::fabs(ray.XLineX - ray.CurX) * ray.YPerX + ray.CurY;
  ray.YLineY = FirstGridLine(ray.CurY, ray.CurY + ray.StepY);
  ray.YLineX = std::fabs(ray.YLineY - ray.CurY) * ray.XPerY + ray.CurX;
}

void AdvanceRay(RayState& ray) {
  ray.PrevX = ray.CurX;
  ray.PrevY = ray.CurY;
  // Taxicab distances from the eye: along one ray they order points as the
  // straight distance does. A tie goes to the line of constant Y.
  const Real dx = std::fabs(ray.XLineX - ray.EyeX) + std::fabs(ray.XLineY - ray.EyeY);
  const Real dy = std::fabs(ray.YLineX - ray.EyeX) + std::fabs(ray.YLineY - ray.EyeY);
  if (dy <= dx) {
    ray.CurX = ray.YLineX;
    ray.CurY = ray.YLineY;
    ray.YLineX = ray.YLineX + ray.XPerY;
    ray.YLineY = ray.YLineY + ray.StepY;
  } else {
    ray.CurX = ray.XLineX;
    ray.CurY = ray.XLineY;
    ray.XLineX = ray.XLineX + ray.StepX;
    ray.XLineY = ray.XLineY + ray.YPerX;
  }
}

void StartRay(const World& world, std::int32_t column, RayState& ray) {
  ray = RayState{};
  ray.ColumnOffset = ColumnOffsetOf(column);
  ray.RayAngle = NormaliseRayAngle(world.PlayerAngle + ray.ColumnOffset);
  ray.EyeX = 2.0L * world.PlayerX;
  ray.EyeY = 2.0L * world.PlayerY;
  ray.CurX = ray.EyeX;
  ray.CurY = ray.EyeY;
  // The sine and cosine of the ray serve both its slopes and its shades.
  const Real sin_angle = std::sin(ray.RayAngle);
  const Real cos_angle = std::cos(ray.RayAngle);
  SetupRayDirection(ray, sin_angle, cos_angle);
  InitCrossings(ray);
  ray.ShadeY = 0.2L + 0.8L * std::fabs(sin_angle);
  ray.ShadeX = 0.2L + 0.8L * std::fabs(cos_angle);
}

HalfCell HalfCellOf(const RayState& ray) {
  // Trunc, not floor: the midpoint of a stretch left of 0 still counts as
  // half cell 0, kept as the game had it.
  return HalfCell{Trunc(0.5L * ray.CurX + 0.5L * ray.PrevX), Trunc(0.5L * ray.CurY + 0.5L * ray.PrevY)};
}

WallFace FaceAt(const RayState& ray, Real hit_x, Real hit_y) {
  const Real a = std::fabs(hit_x - static_cast<Real>(Round(hit_x)));
  const Real b = std::fabs(hit_y - static_cast<Real>(Round(hit_y)));
  WallFace face;
  // The texture runs left to right on every face, never mirrored. At an
  // exact corner (a = b) the face counts as one of constant Y.
  if (b > a) {
    face.ConstantX = true;
    face.U = ray.StepXPositive ? Frac(hit_y) : 1.0L - Frac(hit_y);
  } else {
    face.ConstantX = false;
    face.U = ray.StepYNegative ? Frac(hit_x) : 1.0L - Frac(hit_x);
  }
  return face;
}

WallSlice CastColumn(World& world, std::int32_t column, ColumnState& state) {
  RayState ray;
  StartRay(world, column, ray);
  state.Column = column;
  state.ClipRow = 200;
  state.FloorEdge = 200.0L;
  const bool column_ok = OnScreen(column);
  Real& depth = world.ZBuffer[static_cast<std::size_t>(column_ok ? column : 0)];
  const Real cos_offset = CosOfColumnOffset(column, ray.ColumnOffset);

  for (std::int32_t step = 1; step <= kMaxRaySteps; ++step) {
    AdvanceRay(ray);
    const HalfCell half = HalfCellOf(ray);
    const std::int32_t cell_x = MapCoordOfHalf(half.X);
    const std::int32_t cell_y = MapCoordOfHalf(half.Y);
    const std::uint8_t cell = world.MapGrid[static_cast<std::size_t>(CellIndex(cell_x, cell_y))];

    if (cell == 0) {
      // Floor: the stretch ends at the current crossing, its far edge.
      const Real z = DepthOf(ray, cos_offset, ray.CurX, ray.CurY);
      if (column_ok) depth = z;
      const Real h = 100.0L / (z + 0.2L);
      const Real far_edge = 100.0L + h;
      if ((half.X & 1) == (half.Y & 1)) {
        ShadeFloorSpan(world, state, state.FloorEdge, far_edge);
      } else {
        state.FloorEdge = far_edge;
      }
      continue;
    }

    // Wall: the ray entered it at the previous crossing.
    const Real z = DepthOf(ray, cos_offset, ray.PrevX, ray.PrevY);
    if (column_ok) depth = z;
    const Real h = 100.0L / (z + 0.2L);
    const WallFace face = FaceAt(ray, ray.PrevX / 2.0L, ray.PrevY / 2.0L);
    const Real side = face.ConstantX ? ray.ShadeX : ray.ShadeY;
    WallSlice slice;
    slice.Hit = true;
    slice.Shade = side * 1.0L / (z / 1.5L + 0.4L);
    slice.TextureId = cell;
    if (cell >= 1 && cell <= kTextureSlots) {
      const std::int32_t size = world.TextureSize[cell];
      slice.TexColumn = Round(static_cast<Real>(size) * face.U) & (size - 1);
    }
    slice.TopExact = 100.0L - h;
    slice.BottomExact = 100.0L + h;
    slice.Top = Trunc(slice.TopExact);
    slice.Bottom = Trunc(slice.BottomExact);
    return slice;
  }
  return WallSlice{};
}

void DrawWalls(World& world) {
  ColumnState state;
  for (std::int32_t column = 0; column < kScreenWidth; ++column) {
    const WallSlice slice = CastColumn(world, column, state);
    if (!slice.Hit) continue;
    state.Shade = slice.Shade;
    DrawColumn(world, state, slice.Top, slice.Bottom, slice.TopExact, slice.BottomExact, slice.TexColumn,
               slice.TextureId);
  }
}

void RenderView(World& world) {
  DrawWalls(world);
  DrawSprites(world);
}

}  // namespace dk
