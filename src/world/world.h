// The whole state of one game: the player, the object tables, the flags, and
// the state private to each subsystem. The shell makes exactly one per run and
// hands it to every operation by reference; a test makes a fresh one with
// `auto world = std::make_unique<World>();` and gets the game's zeroed start.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "base/real.h"
#include "platform/platform.h"
#include "world/random.h"
#include "world/table.h"

namespace dk {

inline constexpr std::int32_t kMapSize = 64;
inline constexpr std::int32_t kMapCells = kMapSize * kMapSize;
inline constexpr std::int32_t kTextureSlots = 17;        // slots 1..17
inline constexpr std::int32_t kTextureBlockBytes = 4096;  // 64 x 64, column stride 64
inline constexpr std::int32_t kMonsterCount = 60;
inline constexpr std::int32_t kItemCount = 32;
inline constexpr std::int32_t kBottleCount = 40;
inline constexpr std::int32_t kFireballCount = 128;
inline constexpr std::int32_t kSpriteCapacity = 384;
inline constexpr std::int32_t kPathQueueCells = 2001;
inline constexpr std::int32_t kPathOriginNone = 2147483647;

struct Monster {
  std::int32_t Kind = 0;  // 1 or 2
  Real X = 0, Y = 0;
  Real GoalX = 0, GoalY = 0;
  std::int32_t BurnTimer = 0;  // frames of burning left, 0..20
  std::int32_t Health = 0;     // > 0 alive, 0 waits for a respawn
};

struct Item {
  std::int32_t Kind = 0;  // 0 aid, 1 charge, 2 none
  Real X = 0, Y = 0;
};

struct Bottle {
  Real X = 0, Y = 0;
  bool Active = false;
};

struct Fireball {
  Real X = 0, Y = 0;
  Real DX = 0, DY = 0;
  bool Active = false;
};

struct Sprite {
  std::int32_t TextureId = 0;
  Real X = 0, Y = 0;
  Real Size = 0, Lift = 0;
  Real DistSq = 0;
};

// A cell of the flow field: two signed bytes, X first.
struct PathCell {
  std::int8_t X = 0, Y = 0;
};

struct PathQueue {
  std::int32_t Count = 0;
  std::array<PathCell, kPathQueueCells> Cells{};
};

using TextureBlock = std::array<std::uint8_t, kTextureBlockBytes>;

// Index of cell (x, y) in every 64 x 64 grid: X is the major index.
inline constexpr std::int32_t CellIndex(std::int32_t x, std::int32_t y) { return x * kMapSize + y; }

struct World {
  // The player.
  Real PlayerX = 0, PlayerY = 0, PlayerAngle = 0;
  std::int32_t Health = 0;
  std::int32_t Ammo = 0;
  std::int32_t BottlesLeft = 0;

  // Flags and counters shared between subsystems.
  bool MapVisible = false;
  bool GameOver = false;
  std::int32_t LastCastTick = 0;
  std::int32_t MoveFrames = 0;
  Real MoveHeading = 0;
  std::int32_t SpriteCount = 0;

  // The object tables.
  Table<Monster, kMonsterCount> Monsters;
  Table<Item, kItemCount> Items;
  Table<Bottle, kBottleCount> Bottles;
  Table<Fireball, kFireballCount> Fireballs;
  Table<Sprite, kSpriteCapacity> Sprites;

  // Screen and map.
  std::array<std::uint8_t, kScreenBytes> BackBuffer{};
  std::array<std::uint8_t, kMapCells> MapGrid{};

  // Texture store: slot 0 is never loaded; each loaded slot owns one block.
  std::array<std::unique_ptr<TextureBlock>, kTextureSlots + 1> Textures{};
  std::array<std::int32_t, kTextureSlots + 1> TextureSize{};

  // Depth of every screen column after the wall pass.
  std::array<Real, kScreenWidth> ZBuffer{};

  // Flow field.
  std::array<PathCell, kMapCells> PathFrom{};
  std::array<std::uint8_t, kMapCells> PathVisited{};
  std::array<std::uint16_t, kMapCells> PathCost{};
  std::array<std::unique_ptr<PathQueue>, 4> PathQueues{};
  std::int32_t PathOriginX = 0, PathOriginY = 0;
  bool PathChanged = false;

  // Hurt flash: frame parity, and whether this frame's picture was flashed.
  std::int32_t HurtPhase = 0;
  bool FlashShown = false;

  // Frame-rate sample.
  std::int32_t FpsTick = 0;
  std::int32_t FpsFrames = 0;
  std::int32_t FpsValue = 0;

  Random Rng;
};

}  // namespace dk
