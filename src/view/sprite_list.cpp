/*
 * Turns the state's four tables into the frame's flat sprite list, one record per thing to be
 * shown, each with its squared distance from the player. DrawSprites sorts and draws by those
 * stored values, so the list must be rebuilt once the state has changed.
 */
#include "view/sprite_list.h"

namespace dk {

void AddSprite(const GameState& state, Frame& frame, std::int32_t texture_id, Real x, Real y, Real size, Real lift) {
  if (frame.SpriteCount < 0) frame.SpriteCount = 0;
  if (frame.SpriteCount >= kSpriteCapacity) return;
  frame.SpriteCount = frame.SpriteCount + 1;
  // The count goes up first, so records fill slots 1 to kSpriteCapacity, the range SortSprites
  // walks.
  Sprite& entry = frame.Sprites[frame.SpriteCount];
  entry.TextureId = texture_id;
  entry.X = x;
  entry.Y = y;
  entry.Size = size;
  entry.Lift = lift;
  const Real dx = state.PlayerX - x;
  const Real dy = state.PlayerY - y;
  entry.DistSq = dx * dx + dy * dy;
}

void BuildSpriteList(const GameState& state, Frame& frame) {
  frame.SpriteCount = 0;
  for (std::int32_t i = 1; i <= kMonsterCount; ++i) {
    const Monster& m = state.Monsters[i];
    if (m.Health <= 0) continue;
    std::int32_t texture = m.Kind == 1 ? kMonsterKind1Texture : kMonsterKind2Texture;
    if (m.BurnTimer > 0) texture = kFlameTexture;
    // The negative lift puts the centre below row 100: at depth 1.8, 30 / 2.0 lowers it to row
    // 115.
    AddSprite(state, frame, texture, m.X, m.Y, 96.0_r, -30.0_r);
  }
  for (std::int32_t i = 1; i <= kItemCount; ++i) {
    const Item& item = state.Items[i];
    if (item.Kind == 0) AddSprite(state, frame, kAidTexture, item.X, item.Y, 48.0_r, -50.0_r);
    if (item.Kind == 1) AddSprite(state, frame, kChargeTexture, item.X, item.Y, 48.0_r, -50.0_r);
  }
  for (std::int32_t i = 1; i <= kBottleCount; ++i) {
    const Bottle& bottle = state.Bottles[i];
    if (bottle.Active) AddSprite(state, frame, kBottleTexture, bottle.X, bottle.Y, 48.0_r, -50.0_r);
  }
  for (std::int32_t i = 1; i <= kFireballCount; ++i) {
    const Fireball& ball = state.Fireballs[i];
    if (ball.Active) AddSprite(state, frame, kFireballTexture, ball.X, ball.Y, 48.0_r, -30.0_r);
  }
}

}  // namespace dk
