#include "view/sprites.h"

#include <algorithm>
#include <array>

#include "view/column.h"

namespace dk {

namespace {

constexpr Real kTiny = 0.0001_r;
constexpr Real kBearingLimit = kHalfPi - 0.01_r;

std::int32_t ListedCount(const Frame& frame) { return std::clamp(frame.SpriteCount, 0, kSpriteCapacity); }

}  // namespace

void SortSprites(Frame& frame) {
  const std::int32_t count = ListedCount(frame);
  for (std::int32_t i = 2; i <= count; ++i) {
    const Sprite t = frame.Sprites[i];
    std::int32_t j = i;
    while (j > 1 && frame.Sprites[j - 1].DistSq < t.DistSq) {
      frame.Sprites[j] = frame.Sprites[j - 1];
      j = j - 1;
    }
    frame.Sprites[j] = t;
  }
}

Real ArcTan2(Real dx, Real dy) {
  if (Abs(dx) < kTiny) return dy > 0.0_r ? kHalfPi : 3.0_r * kPi / 2.0_r;
  if (Abs(dy) < kTiny) return dx > 0.0_r ? 0.0_r : kPi;
  Real a = ArcTan(dy / dx);
  if (dx < 0.0_r) a = a + kPi;
  if (a < 0.0_r) a = a + kTwoPi;
  return a;
}

ViewDirection ViewDirectionOf(const GameState& state) {
  return ViewDirection{Cos(state.PlayerAngle), Sin(state.PlayerAngle)};
}

SpriteProjection ProjectSprite(const GameState& state, Real x, Real y, Real size, Real lift) {
  return ProjectSprite(state, ViewDirectionOf(state), x, y, size, lift);
}

SpriteProjection ProjectSprite(const GameState& state, const ViewDirection& view, Real x, Real y, Real size,
                               Real lift) {
  SpriteProjection p;
  const Real dx = x - state.PlayerX;
  const Real dy = y - state.PlayerY;
  p.Forward = dx * view.Cos + dy * view.Sin;
  if (p.Forward < kTiny) return p;

  Real bearing = ArcTan2(dx, dy) - state.PlayerAngle;
  while (bearing < -kHalfPi) bearing = bearing + kPi;
  while (bearing > kHalfPi) bearing = bearing - kPi;
  if (bearing < -kBearingLimit) bearing = -kBearingLimit;
  if (bearing > kBearingLimit) bearing = kBearingLimit;
  p.Bearing = bearing;

  // One reduction gives the sine and cosine of the bearing, the same bits
  // as Sin and Cos, for the centre's column and the depth alike.
  Real sin_bearing;
  Real cos_bearing;
  SinCos(bearing, sin_bearing, cos_bearing);
  p.ScreenX = 160.0_r * sin_bearing / cos_bearing + 160.0_r;
  // Kept as the game had it: the test is on the absolute value, so a centre
  // may lie 400 columns left of the screen but only 81 right of it.
  if (Abs(p.ScreenX) > 400.0_r) return p;

  p.Depth = Sqrt(dx * dx + dy * dy) / 0.9_r * cos_bearing;
  if (p.Depth < kTiny) p.Depth = kTiny;
  p.Width = size / (p.Depth + 0.2_r);
  p.Left = p.ScreenX - p.Width / 2.0_r;
  p.Right = p.ScreenX + p.Width / 2.0_r;
  if (Abs(p.Right - p.Left) < 0.001_r) return p;

  p.First = Trunc(p.Left);
  if (p.First < 0) p.First = 0;
  p.Last = Trunc(p.Right + 1.0_r);
  if (p.Last > kScreenWidth - 1) p.Last = kScreenWidth - 1;
  p.Centre = 100.0_r - lift / (p.Depth + 0.2_r);
  p.Shade = 1.0_r / (p.Depth / 1.5_r + 0.4_r);
  p.Visible = true;
  return p;
}

std::int32_t SpriteTexColumn(const SpriteProjection& p, std::int32_t column, std::int32_t texture_size) {
  const Real size = static_cast<Real>(texture_size);
  return Round(size * (static_cast<Real>(column) - p.Left) / (p.Right - p.Left)) & (texture_size - 1);
}

void DrawSprite(const GameState& state, const Assets& assets, Frame& frame, std::int32_t texture_id, Real x, Real y,
                Real size, Real lift) {
  DrawSprite(state, assets, frame, ViewDirectionOf(state), texture_id, x, y, size, lift);
}

namespace {

// DrawSprite with the caller's batch of runs: the columns of the sprite go
// to DrawColumnRuns a batch at a time, each column its own run as DrawColumn
// would draw it from a fresh ColumnState.
void DrawSpriteInBatches(const GameState& state, const Assets& assets, Frame& frame, const ViewDirection& view,
                         std::int32_t texture_id, Real x, Real y, Real size, Real lift,
                         std::array<ColumnRun, kRunBatch>& runs) {
  const SpriteProjection p = ProjectSprite(state, view, x, y, size, lift);
  if (!p.Visible) return;
  const bool known_slot = texture_id >= 1 && texture_id <= kTextureSlots;
  const std::int32_t texture_size = known_slot ? assets.TextureSize[static_cast<std::size_t>(texture_id)] : 0;
  const Real top_exact = p.Centre - p.Width / 2.0_r;
  const Real bottom_exact = p.Centre + p.Width / 2.0_r;
  const std::int32_t top = Trunc(top_exact);
  const std::int32_t bottom = Trunc(bottom_exact);
  std::size_t count = 0;
  for (std::int32_t c = p.First; c <= p.Last; ++c) {
    // The whole column hides behind a wall at the same depth or nearer.
    if (!(frame.ZBuffer[static_cast<std::size_t>(c)] > p.Depth)) continue;
    const std::int32_t tex_column = known_slot ? SpriteTexColumn(p, c, texture_size) : 0;
    ColumnRun& run = runs[count++];
    run.Column = c;
    run.Shade = p.Shade;
    run.Top = top;
    run.Bottom = bottom;
    run.TopExact = top_exact;
    run.BottomExact = bottom_exact;
    run.TexColumn = tex_column;
    run.TextureId = texture_id;
    if (count == runs.size()) {
      DrawColumnRuns(assets, frame, runs);
      count = 0;
    }
  }
  DrawColumnRuns(assets, frame, std::span<const ColumnRun>(runs.data(), count));
}

}  // namespace

void DrawSprite(const GameState& state, const Assets& assets, Frame& frame, const ViewDirection& view,
                std::int32_t texture_id, Real x, Real y, Real size, Real lift) {
  std::array<ColumnRun, kRunBatch> runs;
  DrawSpriteInBatches(state, assets, frame, view, texture_id, x, y, size, lift, runs);
}

void DrawSprites(const GameState& state, const Assets& assets, Frame& frame) {
  SortSprites(frame);
  // The view direction is the same for every sprite of the pass.
  const ViewDirection view = ViewDirectionOf(state);
  const std::int32_t count = ListedCount(frame);
  std::array<ColumnRun, kRunBatch> runs;
  for (std::int32_t i = 1; i <= count; ++i) {
    const Sprite& s = frame.Sprites[i];
    DrawSpriteInBatches(state, assets, frame, view, s.TextureId, s.X, s.Y, s.Size, s.Lift, runs);
  }
}

}  // namespace dk
