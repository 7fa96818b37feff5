#include "view/render_view.h"

#include <array>
#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>

#include "base/real.h"
#include "base/soft_real_walk.h"
#include "view/sprites.h"

namespace dk {

namespace {

constexpr Real kThreeHalfPi = 3.0_r * kPi / 2.0_r;
constexpr Real kAxisNear = 0.0001_r;
constexpr Real kSteepSlope = 10000.0_r;
constexpr Real kMinDepth = 0.0001_r;
// A power of two above kMinDepth: a depth at least this needs no test against
// kMinDepth, and it is a constant the x87 loads in single precision, where
// kMinDepth takes an 80-bit load.
constexpr Real kClearOfMinDepth = 0.0001220703125_r;  // 2^-13
// Lattice lines below this in size stay inside std::int32_t for a walk.
constexpr Real kLineRange = 1073741824.0_r;  // 2^30
// The floor stretches a walk gathers before it shades them.
constexpr std::size_t kFloorBatch = 32;

// Room for N values of T that is not cleared first: a Real and a RayState
// start as zeros, which the walk would pay for at every column only to
// overwrite them. The bytes hold the objects implicitly (a T copies and ends
// trivially); each is written before it is read.
template <typename T, std::size_t N>
struct Uncleared {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);
  alignas(T) std::byte bytes[N * sizeof(T)];
  T* data() { return std::launder(reinterpret_cast<T*>(bytes)); }
};

// Depth of a lattice point: its distance from the eye along the view
// direction, in units of 0.9 map units (the ray runs in half cells).
// The depth of the point whose differences from the eye are dx and dy.
Real DepthOfDifferences(Real cos_offset, Real dx, Real dy) {
  Real z = cos_offset * Sqrt(dx * dx + dy * dy) / 1.8_r;
  if (!(z >= kClearOfMinDepth) && z < kMinDepth) z = kMinDepth;
  return z;
}
Real DepthOf(Real eye_x, Real eye_y, Real cos_offset, Real x, Real y) {
  return DepthOfDifferences(cos_offset, x - eye_x, y - eye_y);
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

// The steps of the walk on a RayState: the functions of the header and
// CastColumn's walk of a ray from anywhere both use them. The set-up of a
// ray is always inlined into Start, so that the slopes and steps it makes
// can stay in the x87's registers for the first crossings, where calls
// would pass them through memory (docs/PERFORMANCE.md has the figures).
namespace {

[[gnu::always_inline]] inline void SetUpDirection(RayState& ray, Real sin_angle, Real cos_angle) {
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

[[gnu::always_inline]] inline Real GridLineAfter(Real from, Real to) {
  const Real low = from < to ? from : to;
  const Real high = from < to ? to : from;
  const std::int32_t start = Trunc(from);
  for (std::int32_t k = -3; k <= 3; ++k) {
    // Real(start) + Real(k): two whole numbers whose exact sum, below 2^32
    // in size, is a real itself, so the rounded sum is Real(start + k).
    const Real line = static_cast<Real>(static_cast<std::int64_t>(start) + k);
    if (line >= low && line <= high) return line;
  }
  return from;  // only for a position too wild to have a line near it
}

[[gnu::always_inline]] inline void SetUpCrossings(RayState& ray) {
  if (ray.XPerY != 0.0_r && SignDiffers(ray.XPerY, ray.StepX)) ray.XPerY = -ray.XPerY;
  if (ray.YPerX != 0.0_r && SignDiffers(ray.YPerX, ray.StepY)) ray.YPerX = -ray.YPerX;
  ray.XLineX = GridLineAfter(ray.CurX, ray.CurX + ray.StepX);
  ray.XLineY = Abs(ray.XLineX - ray.CurX) * ray.YPerX + ray.CurY;
  ray.YLineY = GridLineAfter(ray.CurY, ray.CurY + ray.StepY);
  ray.YLineX = Abs(ray.YLineY - ray.CurY) * ray.XPerY + ray.CurX;
}

inline void Advance(RayState& ray) {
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

// What a ray's set-up makes of its angle alone: its steps, slopes and
// shades. A view that keeps its heading from one pass to the next (walking
// straight on, standing) casts every column at the same angle again, so
// each screen column keeps the last angle it was set up for and what it
// made of it: an angle with the same bits gives the same sine, cosine,
// slopes and shades, which are then copied instead of worked out again.
struct RayDirection {
  Binary80 Angle{};
  bool Known = false;
  Real StepX{}, StepY{}, XPerY{}, YPerX{}, ShadeX{}, ShadeY{};
  bool StepXPositive = false, StepYNegative = false;
};
std::array<RayDirection, kScreenWidth> last_directions;

// StartRay on a ray whose fields are all about to be set (PrevX and PrevY
// by the first step).
inline void Start(const GameState& state, std::int32_t column, RayState& ray) {
  ray.ColumnOffset = ColumnOffsetOf(column);
  ray.RayAngle = NormaliseRayAngle(state.PlayerAngle + ray.ColumnOffset);
  ray.EyeX = 2.0_r * state.PlayerX;
  ray.EyeY = 2.0_r * state.PlayerY;
  ray.CurX = ray.EyeX;
  ray.CurY = ray.EyeY;
  RayDirection* const last = OnScreen(column) ? &last_directions[static_cast<std::size_t>(column)] : nullptr;
  const Binary80 angle = ray.RayAngle.ToBinary80();
  if (last != nullptr && last->Known && last->Angle == angle) {
    ray.StepX = last->StepX;
    ray.StepY = last->StepY;
    ray.StepXPositive = last->StepXPositive;
    ray.StepYNegative = last->StepYNegative;
    ray.XPerY = last->XPerY;
    ray.YPerX = last->YPerX;
    ray.ShadeX = last->ShadeX;
    ray.ShadeY = last->ShadeY;
    SetUpCrossings(ray);
    return;
  }
  // The sine and cosine of the ray serve both its slopes and its shades.
  Real sin_angle;
  Real cos_angle;
  SinCos(ray.RayAngle, sin_angle, cos_angle);
  SetUpDirection(ray, sin_angle, cos_angle);
  ray.ShadeY = 0.2_r + 0.8_r * Abs(sin_angle);
  ray.ShadeX = 0.2_r + 0.8_r * Abs(cos_angle);
  if (last != nullptr) {
    *last = RayDirection{angle,       true,         ray.StepX,  ray.StepY,         ray.XPerY,
                         ray.YPerX,   ray.ShadeX,   ray.ShadeY, ray.StepXPositive, ray.StepYNegative};
  }
  SetUpCrossings(ray);
}

inline HalfCell MidpointHalfCell(const RayState& ray) {
  // Trunc, not floor: the midpoint of a stretch left of 0 still counts as
  // half cell 0, kept as the game had it.
  return HalfCell{TruncOfMidpoint(ray.CurX, ray.PrevX), TruncOfMidpoint(ray.CurY, ray.PrevY)};
}

WallFace EntryFace(const RayState& ray, Real hit_x, Real hit_y) {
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

}  // namespace

void SetupRayDirection(RayState& ray) {
  Real sin_angle;
  Real cos_angle;
  SinCos(ray.RayAngle, sin_angle, cos_angle);
  SetUpDirection(ray, sin_angle, cos_angle);
}

void SetupRayDirection(RayState& ray, Real sin_angle, Real cos_angle) { SetUpDirection(ray, sin_angle, cos_angle); }

Real FirstGridLine(Real from, Real to) { return GridLineAfter(from, to); }

void InitCrossings(RayState& ray) { SetUpCrossings(ray); }

void AdvanceRay(RayState& ray) { Advance(ray); }

void StartRay(const GameState& state, std::int32_t column, RayState& ray) {
  ray = RayState{};
  Start(state, column, ray);
}

HalfCell HalfCellOf(const RayState& ray) { return MidpointHalfCell(ray); }

WallFace FaceAt(const RayState& ray, Real hit_x, Real hit_y) { return EntryFace(ray, hit_x, hit_y); }

namespace {

// A whole number whose neighbours within a walk's 250 steps are whole
// numbers of std::int32_t too.
bool SmallWholeNumber(Real line) {
  return Abs(line) < kLineRange && static_cast<Real>(Trunc(line)) == line;
}

// The wall slice a walk ends on, entered at (entry_x, entry_y) at depth z.
WallSlice SliceAt(const Assets& assets, const RayState& ray, std::uint8_t cell, Real entry_x, Real entry_y, Real z) {
  const Real h = 100.0_r / (z + 0.2_r);
  const WallFace face = EntryFace(ray, entry_x / 2.0_r, entry_y / 2.0_r);
  const Real side = face.ConstantX ? ray.ShadeX : ray.ShadeY;
  WallSlice slice;
  slice.Hit = true;
  slice.Shade = side * 1.0_r / (z / 1.5_r + 0.4_r);
  slice.TextureId = cell;
  if (cell >= 1 && cell <= kTextureSlots) {
    const std::int32_t size = assets.TextureSize[cell];
    slice.TexColumn = Round(static_cast<Real>(size) * face.U) & (size - 1);
  }
  slice.TopExact = 100.0_r - h;
  slice.BottomExact = 100.0_r + h;
  slice.Top = Trunc(slice.TopExact);
  slice.Bottom = Trunc(slice.BottomExact);
  return slice;
}

// The walk as AdvanceRay and HalfCellOf make it, for any ray.
WallSlice WalkAnyRay(const Assets& assets, Frame& frame, ColumnState& state, RayState& ray, Real cos_offset,
                     Real& depth) {
  for (std::int32_t step = 1; step <= kMaxRaySteps; ++step) {
    Advance(ray);
    const HalfCell half = MidpointHalfCell(ray);
    const std::uint8_t cell =
        assets.MapGrid[static_cast<std::size_t>(CellIndex(MapCoordOfHalf(half.X), MapCoordOfHalf(half.Y)))];
    if (cell == 0) {
      // Floor: the stretch ends at the current crossing, its far edge.
      depth = DepthOf(ray.EyeX, ray.EyeY, cos_offset, ray.CurX, ray.CurY);
      const Real far_edge = 100.0_r + 100.0_r / (depth + 0.2_r);
      if ((half.X & 1) == (half.Y & 1)) {
        ShadeFloorSpan(frame, state, state.FloorEdge, far_edge);
      } else {
        state.FloorEdge = far_edge;
      }
      continue;
    }
    // Wall: the ray entered it at the previous crossing.
    depth = DepthOf(ray.EyeX, ray.EyeY, cos_offset, ray.PrevX, ray.PrevY);
    return SliceAt(assets, ray, cell, ray.PrevX, ray.PrevY, depth);
  }
  return WallSlice{};
}

// The same walk for a ray whose first lines of constant X and of constant
// Y are small whole numbers, as they are for every eye inside the integer
// range: those two coordinates of the candidate crossings stay whole
// numbers, one step apart, and are kept as integers, so that the x87 holds
// the few reals of the walk in its eight registers instead of storing and
// loading them at every step. Real(line) is exactly the real AdvanceRay
// would hold, the sum of the first line and the steps of +-1.
//
// With the portable Real each candidate crossing keeps its differences
// from the eye and their taxicab sum from the step that made it: the one a
// step does not move has the same coordinates at the next step, so the same
// differences and sum, and the crossing a step reaches has its differences
// ready for its depth (and for the wall's, one step later). Every
// difference and sum is the one AdvanceRay and the depth work out, on the
// same operands, once instead of up to four times. The x87 keeps them in
// none of its registers and measured slower with them, so it works them
// out again as the formulas are written.
//
// The floor stretches are shaded when the walk ends, in the order the walk
// met them: they touch only this column's pixels, which nothing in the walk
// reads, and the walk keeps its registers through the floor.
#if defined(DROSKELM_HARDWARE_REAL)
constexpr bool kCarryDifferences = false;
#else
constexpr bool kCarryDifferences = true;
#endif

WallSlice WalkOnWholeLines(const Assets& assets, Frame& frame, ColumnState& state, RayState& ray, Real cos_offset,
                           Real& depth) {
  const Real eye_x = ray.EyeX;
  const Real eye_y = ray.EyeY;
  const Real x_per_y = ray.XPerY;
  const Real y_per_x = ray.YPerX;
  const std::int32_t step_x = ray.StepXPositive ? 1 : -1;
  const std::int32_t step_y = ray.StepYNegative ? -1 : 1;
  std::int32_t x_line_x = Trunc(ray.XLineX);
  // The lines' other coordinates, running sums of the slopes: with the
  // portable Real mostly integer sums (RunningSum), the same bits.
  RunningSum x_line_y_sum(ray.XLineY, y_per_x);
  RunningSum y_line_x_sum(ray.YLineX, x_per_y);
  std::int32_t y_line_y = Trunc(ray.YLineY);
  Real cur_x = ray.CurX;
  Real cur_y = ray.CurY;
  // The differences from the eye of the two candidates and of the crossing
  // reached, and the candidates' taxicab distances (kCarryDifferences).
  Real x_dx{}, x_dy{}, x_taxicab{}, y_dx{}, y_dy{}, y_taxicab{}, cur_dx{}, cur_dy{};
  const auto differences_of_x_line = [&] {
    x_dx = DifferenceOf(static_cast<Real>(x_line_x), eye_x);
    x_dy = DifferenceOf(x_line_y_sum.Value(), eye_y);
    x_taxicab = Abs(x_dx) + Abs(x_dy);
  };
  const auto differences_of_y_line = [&] {
    y_dx = DifferenceOf(y_line_x_sum.Value(), eye_x);
    y_dy = DifferenceOf(static_cast<Real>(y_line_y), eye_y);
    y_taxicab = Abs(y_dx) + Abs(y_dy);
  };
  if constexpr (kCarryDifferences) {
    differences_of_x_line();
    differences_of_y_line();
    cur_dx = DifferenceOf(cur_x, eye_x);
    cur_dy = DifferenceOf(cur_y, eye_y);
  }
  // A walk that meets more stretches than the list holds shades them a
  // list at a time. Only the entries written are read.
  Uncleared<Real, kFloorBatch> far_edge_room;
  Real* const far_edges = far_edge_room.data();
  std::array<bool, kFloorBatch> dark;
  std::size_t stretches = 0;
  for (std::int32_t step = 1; step <= kMaxRaySteps; ++step) {
    const Real prev_x = cur_x;
    const Real prev_y = cur_y;
    const Real prev_dx = cur_dx;
    const Real prev_dy = cur_dy;
    const Real dx = kCarryDifferences ? x_taxicab
                                      : Abs(static_cast<Real>(x_line_x) - eye_x) + Abs(x_line_y_sum.Value() - eye_y);
    const Real dy = kCarryDifferences ? y_taxicab
                                      : Abs(y_line_x_sum.Value() - eye_x) + Abs(static_cast<Real>(y_line_y) - eye_y);
    if (dy <= dx) {
      cur_x = y_line_x_sum.Value();
      cur_y = static_cast<Real>(y_line_y);
      y_line_x_sum.Step();
      y_line_y += step_y;
      if constexpr (kCarryDifferences) {
        cur_dx = y_dx;
        cur_dy = y_dy;
        differences_of_y_line();
      }
    } else {
      cur_x = static_cast<Real>(x_line_x);
      cur_y = x_line_y_sum.Value();
      x_line_x += step_x;
      x_line_y_sum.Step();
      if constexpr (kCarryDifferences) {
        cur_dx = x_dx;
        cur_dy = x_dy;
        differences_of_x_line();
      }
    }
    // HalfCellOf: Trunc, not floor, kept as the game had it.
    const std::int32_t half_x = TruncOfMidpoint(cur_x, prev_x);
    const std::int32_t half_y = TruncOfMidpoint(cur_y, prev_y);
    const std::uint8_t cell =
        assets.MapGrid[static_cast<std::size_t>(CellIndex(MapCoordOfHalf(half_x), MapCoordOfHalf(half_y)))];
    if (cell == 0) {
      depth = kCarryDifferences ? DepthOfDifferences(cos_offset, cur_dx, cur_dy)
                                : DepthOf(eye_x, eye_y, cos_offset, cur_x, cur_y);
      std::construct_at(far_edges + stretches, 100.0_r + 100.0_r / (depth + 0.2_r));
      dark[stretches] = (half_x & 1) == (half_y & 1);
      if (++stretches == kFloorBatch) {
        ShadeFloorSpans(frame, state, std::span<const Real>(far_edges, kFloorBatch), dark.data());
        stretches = 0;
      }
      continue;
    }
    ShadeFloorSpans(frame, state, std::span<const Real>(far_edges, stretches), dark.data());
    depth = kCarryDifferences ? DepthOfDifferences(cos_offset, prev_dx, prev_dy)
                              : DepthOf(eye_x, eye_y, cos_offset, prev_x, prev_y);
    return SliceAt(assets, ray, cell, prev_x, prev_y, depth);
  }
  ShadeFloorSpans(frame, state, std::span<const Real>(far_edges, stretches), dark.data());
  return WallSlice{};
}

}  // namespace

WallSlice CastColumn(const GameState& state, const Assets& assets, Frame& frame, std::int32_t column,
                     ColumnState& column_state) {
  // Start sets every field the walks read before they read it (PrevX and
  // PrevY by a walk's first step).
  Uncleared<RayState, 1> ray_room;
  RayState& ray = *ray_room.data();
  Start(state, column, ray);
  column_state.Column = column;
  column_state.ClipRow = 200;
  column_state.FloorEdge = 200.0_r;
  const Real cos_offset = CosOfColumnOffset(column, ray.ColumnOffset);
  // Only the last depth of the walk stays in ZBuffer: it is written once,
  // when the walk ends.
  Real depth{};
  const WallSlice slice = SmallWholeNumber(ray.XLineX) && SmallWholeNumber(ray.YLineY)
                              ? WalkOnWholeLines(assets, frame, column_state, ray, cos_offset, depth)
                              : WalkAnyRay(assets, frame, column_state, ray, cos_offset, depth);
  if (OnScreen(column)) frame.ZBuffer[static_cast<std::size_t>(column)] = depth;
  return slice;
}

void DrawWalls(const GameState& state, const Assets& assets, Frame& frame) {
  // The rays are cast a batch of columns at a time, with their floor, and
  // then the batch's wall slices are drawn: a slice covers only its own
  // column, where the floor under it is already shaded, as when each slice
  // followed its own ray.
  std::array<ColumnRun, kRunBatch> runs;
  std::size_t count = 0;
  ColumnState column_state;
  for (std::int32_t column = 0; column < kScreenWidth; ++column) {
    const WallSlice slice = CastColumn(state, assets, frame, column, column_state);
    if (!slice.Hit) continue;
    runs[count++] = ColumnRun{column,         slice.Shade,       slice.Top,       slice.Bottom,
                              slice.TopExact, slice.BottomExact, slice.TexColumn, slice.TextureId};
    if (count == runs.size()) {
      DrawColumnRuns(assets, frame, runs);
      count = 0;
    }
  }
  DrawColumnRuns(assets, frame, std::span<const ColumnRun>(runs.data(), count));
}

void RenderView(const GameState& state, const Assets& assets, Frame& frame) {
  DrawWalls(state, assets, frame);
  DrawSprites(state, assets, frame);
}

}  // namespace dk
