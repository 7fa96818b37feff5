// Sprites in the 3D view: sorted far to near, projected like the walls, and
// drawn as depth-tested billboards over what the column loop left.
#pragma once

#include <cstdint>

#include "world/world.h"

namespace dk {

// Reorders the frame's Sprites[1..SpriteCount] by DistSq, largest first;
// entries of equal DistSq keep their order (a stable insertion sort of whole
// records).
void SortSprites(Frame& frame);

// The direction of (dx, dy), X first, in 0..2pi.
Real ArcTan2(Real dx, Real dy);

// Where a sprite lands on the screen.
struct SpriteProjection {
  bool Visible = false;  // false: behind the player, too far aside, or no width
  Real Forward{};      // map units ahead along the view
  Real Bearing{};      // angle from the view direction
  Real ScreenX{};      // column of the centre
  Real Depth{};        // as ZBuffer measures it
  Real Width{};        // edge of the square image in pixels
  Real Left{}, Right{};
  std::int32_t First = 0, Last = 0;  // screen columns to consider
  Real Centre{};                   // row of the centre
  Real Shade{};
};
SpriteProjection ProjectSprite(const GameState& state, Real x, Real y, Real size, Real lift);

// cos and sin of PlayerAngle, which every sprite of a pass is projected with.
struct ViewDirection {
  Real Cos{}, Sin{};
};
ViewDirection ViewDirectionOf(const GameState& state);
SpriteProjection ProjectSprite(const GameState& state, const ViewDirection& view, Real x, Real y, Real size,
                               Real lift);

// The texture column shown at the left edge of screen column c.
std::int32_t SpriteTexColumn(const SpriteProjection& p, std::int32_t column, std::int32_t texture_size);

// Projects and draws one sprite, column by column where it is nearer than
// the wall.
void DrawSprite(const GameState& state, const Assets& assets, Frame& frame, std::int32_t texture_id, Real x, Real y,
                Real size, Real lift);
void DrawSprite(const GameState& state, const Assets& assets, Frame& frame, const ViewDirection& view,
                std::int32_t texture_id, Real x, Real y, Real size, Real lift);

// The sprite pass over the frame's list: sort, then draw every entry from the
// farthest.
void DrawSprites(const GameState& state, const Assets& assets, Frame& frame);

}  // namespace dk
