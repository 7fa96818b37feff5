// The whole of one game: its state, its loaded assets and the frame it draws.
// The shell makes exactly one per run and hands it to every operation by
// reference; a test makes a fresh one with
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
  Real X{}, Y{};
  Real GoalX{}, GoalY{};
  std::int32_t BurnTimer = 0;  // frames of burning left, 0..20
  std::int32_t Health = 0;     // > 0 alive, 0 waits for a respawn
};

struct Item {
  std::int32_t Kind = 0;  // 0 aid, 1 charge, 2 none
  Real X{}, Y{};
};

struct Bottle {
  Real X{}, Y{};
  bool Active = false;
};

struct Fireball {
  Real X{}, Y{};
  Real DX{}, DY{};
  bool Active = false;
};

struct Sprite {
  std::int32_t TextureId = 0;
  Real X{}, Y{};
  Real Size{}, Lift{};
  Real DistSq{};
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

// A World is three parts: the game's state, the assets as loaded, and the
// frame a pass draws into. The rules change the state; the view reads the
// state and the assets, never changing either, and writes only the frame, so
// a picture can be drawn from a state other than the world's own into a frame
// of its own. Every field of every part is walked by WalkWorld
// (world/world_fields.h) for the world checksum and the trace: a new field
// goes there too (see HACKING.md).

// What the rules play with: the player, the object tables, the flags, and
// the state private to each subsystem.
struct GameState {
  // The player.
  Real PlayerX{};                // position in cells, X the major map index
  Real PlayerY{};                // position in cells
  Real PlayerAngle{};            // heading in radians; 0 looks along +X
  std::int32_t Health = 0;         // 0..100; the game ends at 0
  std::int32_t Ammo = 0;           // fireball charges left
  std::int32_t BottlesLeft = 0;    // bottles still to collect; the game is won at 0

  // Flags and counters shared between subsystems.
  bool MapVisible = false;         // Tab shows the overhead map
  bool GameOver = false;           // set when the frame loop has ended
  std::int32_t LastCastTick = 0;   // tick of the last fireball, for the cooldown
  std::int32_t MoveFrames = 0;     // frames of the current step still to walk
  Real MoveHeading{};            // direction of that step relative to PlayerAngle

  // The object tables.
  Table<Monster, kMonsterCount> Monsters;      // every monster, alive or waiting to respawn
  Table<Item, kItemCount> Items;               // aid and charge items
  Table<Bottle, kBottleCount> Bottles;         // the bottles to collect
  Table<Fireball, kFireballCount> Fireballs;   // fireballs in flight (Active) and free rows

  // Flow field.
  std::array<PathCell, kMapCells> PathFrom{};         // each cell's neighbour one step nearer the player
  std::array<std::uint8_t, kMapCells> PathVisited{};  // 1 where the search has reached
  std::array<std::uint16_t, kMapCells> PathCost{};    // path cost to the player's cell
  std::array<std::unique_ptr<PathQueue>, 4> PathQueues{};  // the search's four circular buckets
  std::int32_t PathOriginX = 0;    // the cell the field leads to (kPathOriginNone: none yet)
  std::int32_t PathOriginY = 0;
  bool PathChanged = false;        // the field was rebuilt since the monsters last steered

  // Hurt flash.
  std::int32_t HurtPhase = 0;      // frame parity of the monsters' attack, 0 or 1
  bool FlashShown = false;         // this frame's picture is covered with the flash

  // Frame-rate sample.
  std::int32_t FpsTick = 0;        // tick the sample began at
  std::int32_t FpsFrames = 0;      // frames counted in the sample
  std::int32_t FpsValue = 0;       // the figure the HUD shows

  Random Rng;                      // the game's one random generator, seeded once
};

// The map and the textures as the data files gave them; play never changes them.
struct Assets {
  std::array<std::uint8_t, kMapCells> MapGrid{};  // 0 free, else the wall's texture number

  // Texture store: slot 0 is never loaded; each loaded slot owns one block.
  std::array<std::unique_ptr<TextureBlock>, kTextureSlots + 1> Textures{};  // texels, 64 to a column
  std::array<std::int32_t, kTextureSlots + 1> TextureSize{};                // side length of each slot
};

// What a pass draws into: the picture, the depth of every column, and the
// list of things drawn as billboards.
struct Frame {
  std::array<std::uint8_t, kScreenBytes> BackBuffer{};  // the picture being drawn, palette indices
  std::array<Real, kScreenWidth> ZBuffer{};             // depth of every screen column after the wall pass
  std::int32_t SpriteCount = 0;                         // rows of Sprites in use this frame
  Table<Sprite, kSpriteCapacity> Sprites;               // this frame's things to draw
};

// The whole game. The shell makes exactly one per run and hands it to every
// operation by reference, or a part of it: a World is its GameState, its
// Assets and its Frame.
struct World : GameState, Assets, Frame {};

}  // namespace dk
