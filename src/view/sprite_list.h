// The per-frame list of everything drawn as a billboard: monsters, items,
// bottles and fireballs, gathered in table order with texture, size and lift.
#pragma once

#include "world/world.h"

namespace dk {

// Texture slots of the sprites.
inline constexpr std::int32_t kAidTexture = 10;
inline constexpr std::int32_t kChargeTexture = 11;
inline constexpr std::int32_t kMonsterKind1Texture = 12;
inline constexpr std::int32_t kFireballTexture = 13;
inline constexpr std::int32_t kMonsterKind2Texture = 14;
inline constexpr std::int32_t kBottleTexture = 16;
inline constexpr std::int32_t kFlameTexture = 17;

// Appends one entry to the frame's list with its squared distance from the
// player. A full list (384 entries, which the four tables cannot fill) takes
// no more.
void AddSprite(const GameState& state, Frame& frame, std::int32_t texture_id, Real x, Real y, Real size, Real lift);

// Rebuilds the frame's list from the state: living monsters, aid and charge
// items, active bottles, active fireballs, each table by index.
void BuildSpriteList(const GameState& state, Frame& frame);

}  // namespace dk
