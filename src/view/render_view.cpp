#include "view/render_view.h"

#include <array>
#include <cmath>

#include "base/real.h"
#include "view/sprites.h"

namespace dk {

namespace {

constexpr Real kThreeHalfPi = 3.0_r * kPi / 2.0_r;
constexpr Real kAxisNear = 0.0001_r;
constexpr Real kSteepSlope = 10000.0_r;
constexpr Real kMinDepth = 0.0001_r;

// Depth of a lattice point: its distance from the eye along the view
// direction, in units of 0.9 map units (the ray runs in half cells).
Real DepthOf(const RayState& ray, Real cos_offset, Real x, Real y) {
  const Real dx = x - ray.EyeX;
  const Real dy = y - ray.EyeY;
  Real z = cos_offset * Sqrt(dx * dx + dy * dy) / 1.8_r;
  if (z < kMinDepth) z = kMinDepth;
  return z;
}

bool SignDiffers(Real value, Real step) { return (value < 0.0_r) != (step < 0.0_r); }

Real ComputeColumnOffset(std::int32_t column) { return ArcTan(static_cast<Real>(column) / 160.0_r - 1.0_r); }

// The angle of every screen column from the view direction, and its cosine,
// which every depth of the column is scaled by. They depend on nothing but
// the column, so they are worked out once, when the program starts, with
// the same functions on the same arguments as a column would use.
struct ColumnAngle {
  Real Offset{};
  Real Cos{};
};

std::array<ColumnAngle, kScreenWidth> ComputeColumnAngles() {
  std::array<ColumnAngle, kScreenWidth> angles;
  for (std::int32_t c = 0; c < kScreenWidth; ++c) {
    const Real offset = ComputeColumnOffset(c);
    angles[static_cast<std::size_t>(c)] = ColumnAngle{offset, Cos(offset)};
  }
  return angles;
}

const std::array<ColumnAngle, kScreenWidth> kColumnAngles = ComputeColumnAngles();

bool OnScreen(std::int32_t column) { return column >= 0 && column < kScreenWidth; }

Real CosOfColumnOffset(std::int32_t column, Real offset) {
  return OnScreen(column) ? kColumnAngles[static_cast<std::size_t>(column)].Cos : Cos(offset);
}

}  // namespace

Real ColumnOffsetOf(std::int32_t column) {
  return OnScreen(column) ? kColumnAngles[static_cast<std::size_t>(column)].Offset : ComputeColumnOffset(column);
}

Real NormaliseRayAngle(Real angle) {
  while (angle < 0.0_r) angle = angle + kTwoPi;
  while (angle > kTwoPi) angle = angle - kTwoPi;
  return angle;
}

void SetupRayDirection(RayState& ray) {
  Real sin_angle;
  Real cos_angle;
  SinCos(ray.RayAngle, sin_angle, cos_angle);
  SetupRayDirection(ray, sin_angle, cos_angle);
}

void SetupRayDirection(RayState& ray, Real sin_angle, Real cos_angle) {
  const Real a = ray.RayAngle;
  ray.StepX = (kHalfPi < a && a < kThreeHalfPi) ? -1.0_r : 1.0_r;
  ray.StepY = a > kPi ? -1.0_r : 1.0_r;
  ray.StepXPositive = ray.StepX > 0.0_r;
  ray.StepYNegative = ray.StepY < 0.0_r;
  if (Abs(a) < kAxisNear) {
    ray.XPerY = kSteepSlope;
    ray.YPerX = 0.0_r;
  } else if (Abs(a - kPi) < kAxisNear) {
    ray.XPerY = -kSteepSlope;
    ray.YPerX = 0.0_r;
  } else if (Abs(a - kHalfPi) < kAxisNear) {
    ray.XPerY = 0.0_r;
    ray.YPerX = kSteepSlope;
  } else if (Abs(a - kThreeHalfPi) < kAxisNear) {
    ray.XPerY = 0.0_r;
    ray.YPerX = -kSteepSlope;
  } else {
    // Kept as the game had it: a ray just below 2pi is not caught above and
    // takes the tangent, however steep.
    ray.YPerX = sin_angle / cos_angle;
    ray.XPerY = 1.0_r / ray.YPerX;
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
  if (ray.XPerY != 0.0_r && SignDiffers(ray.XPerY, ray.StepX)) ray.XPerY = -ray.XPerY;
  if (ray.YPerX != 0.0_r && SignDiffers(ray.YPerX, ray.StepY)) ray.YPerX = -ray.YPerX;
  ray.XLineX = FirstGridLine(ray.CurX, ray.CurX + ray.StepX);
  ray.XLineY = Abs(ray.XLineX - ray.CurX) * ray.YPerX + ray.CurY;
  ray.YLineY = FirstGridLine(ray.CurY, ray.CurY + ray.StepY);
  ray.YLineX = Abs(ray.YLineY - ray.CurY) * ray.XPerY + ray.CurX;
}

void AdvanceRay(RayState& ray) {
  ray.PrevX = ray.CurX;
  ray.PrevY = ray.CurY;
  // Taxicab distances from the eye: along one ray they order points as the
  // straight distance does. A tie goes to the line of constant Y.
  const Real dx = Abs(ray.XLineX - ray.EyeX) + Abs(ray.XLineY - ray.EyeY);
  const Real dy = Abs(ray.YLineX - ray.EyeX) + Abs(ray.YLineY - ray.EyeY);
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
  ray.EyeX = 2.0_r * world.PlayerX;
  ray.EyeY = 2.0_r * world.PlayerY;
  ray.CurX = ray.EyeX;
  ray.CurY = ray.EyeY;
  // The sine and cosine of the ray serve both its slopes and its shades.
  Real sin_angle;
  Real cos_angle;
  SinCos(ray.RayAngle, sin_angle, cos_angle);
  SetupRayDirection(ray, sin_angle, cos_angle);
  InitCrossings(ray);
  ray.ShadeY = 0.2_r + 0.8_r * Abs(sin_angle);
  ray.ShadeX = 0.2_r + 0.8_r * Abs(cos_angle);
}

HalfCell HalfCellOf(const RayState& ray) {
  // Trunc, not floor: the midpoint of a stretch left of 0 still counts as
  // half cell 0, kept as the game had it.
  return HalfCell{Trunc(0.5_r * ray.CurX + 0.5_r * ray.PrevX), Trunc(0.5_r * ray.CurY + 0.5_r * ray.PrevY)};
}

WallFace FaceAt(const RayState& ray, Real hit_x, Real hit_y) {
  const Real a = Abs(hit_x - static_cast<Real>(Round(hit_x)));
  const Real b = Abs(hit_y - static_cast<Real>(Round(hit_y)));
  WallFace face;
  // The texture runs left to right on every face, never mirrored. At an
  // exact corner (a = b) the face counts as one of constant Y.
  if (b > a) {
    face.ConstantX = true;
    face.U = ray.StepXPositive ? Frac(hit_y) : 1.0_r - Frac(hit_y);
  } else {
    face.ConstantX = false;
    face.U = ray.StepYNegative ? Frac(hit_x) : 1.0_r - Frac(hit_x);
  }
  return face;
}

WallSlice CastColumn(World& world, std::int32_t column, ColumnState& state) {
  RayState ray;
  StartRay(world, column, ray);
  state.Column = column;
  state.ClipRow = 200;
  state.FloorEdge = 200.0_r;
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
      const Real h = 100.0_r / (z + 0.2_r);
      const Real far_edge = 100.0_r + h;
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
    const Real h = 100.0_r / (z + 0.2_r);
    const WallFace face = FaceAt(ray, ray.PrevX / 2.0_r, ray.PrevY / 2.0_r);
    const Real side = face.ConstantX ? ray.ShadeX : ray.ShadeY;
    WallSlice slice;
    slice.Hit = true;
    slice.Shade = side * 1.0_r / (z / 1.5_r + 0.4_r);
    slice.TextureId = cell;
    if (cell >= 1 && cell <= kTextureSlots) {
      const std::int32_t size = world.TextureSize[cell];
      slice.TexColumn = Round(static_cast<Real>(size) * face.U) & (size - 1);
    }
    slice.TopExact = 100.0_r - h;
    slice.BottomExact = 100.0_r + h;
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
