/*
 * Emptying the list and refilling it from the four tables takes a snapshot: positions and squared
 * distances are copied, so SortSprites orders by where the player stood at the rebuild.
 */
#include "view/sprite_list.h"

namespace dk {

void AddSprite(World& world, std::int32_t texture_id, Real x, Real y, Real size, Real lift) {
  if (world.SpriteCount < 0) world.SpriteCount = 0;
  if (world.SpriteCount >= kSpriteCapacity) return;
  // Raised before it serves as the index, so entries fill 1..SpriteCount and slot 0 is not written
  // here.
  world.SpriteCount = world.SpriteCount + 1;
  Sprite& entry = world.Sprites[world.SpriteCount];
  entry.TextureId = texture_id;
  entry.X = x;
  entry.Y = y;
  entry.Size = size;
  entry.Lift = lift;
  const Real dx = world.PlayerX - x;
  const Real dy = world.PlayerY - y;
  entry.DistSq = dx * dx + dy * dy;
}

void BuildSpriteList(World& world) {
  world.SpriteCount = 0;
  for (std::int32_t i = 1; i <= kMonsterCount; ++i) {
    const Monster& m = world.Monsters[i];
    if (m.Health <= 0) continue;
    std::int32_t texture = m.Kind == 1 ? kMonsterKind1Texture : kMonsterKind2Texture;
    // Burning overrides the texture of either kind.
    if (m.BurnTimer > 0) texture = kFlameTexture;
    // At depth 0.8 ProjectSprite divides by 1, so the centre lands on row 130 and the image spans
    // rows 82 to 178.
    AddSprite(world, texture, m.X, m.Y, 96.0_r, -30.0_r);
  }
  for (std::int32_t i = 1; i <= kItemCount; ++i) {
    const Item& item = world.Items[i];
    // An item of any other Kind adds no entry.
    if (item.Kind == 0) AddSprite(world, kAidTexture, item.X, item.Y, 48.0_r, -50.0_r);
    if (item.Kind == 1) AddSprite(world, kChargeTexture, item.X, item.Y, 48.0_r, -50.0_r);
  }
  for (std::int32_t i = 1; i <= kBottleCount; ++i) {
    const Bottle& bottle = world.Bottles[i];
    if (bottle.Active) AddSprite(world, kBottleTexture, bottle.X, bottle.Y, 48.0_r, -50.0_r);
  }
  for (std::int32_t i = 1; i <= kFireballCount; ++i) {
    const Fireball& ball = world.Fireballs[i];
    if (ball.Active) AddSprite(world, kFireballTexture, ball.X, ball.Y, 48.0_r, -30.0_r);
  }
}

}  // namespace dk
