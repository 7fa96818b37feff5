// One description of the fields of a World, walked in one order by
// everything that must see all of them: the world checksum (every field, in
// this order, so the order is part of the demo files) and the trace (the
// fields with a trace key, each at its place in the trace line).
//
// A visitor has three calls:
//   v.Value(x, key)           one number or flag: a std::int8_t, std::uint16_t,
//                             std::int32_t, std::uint64_t, Real or bool
//   v.Bytes(data, size)       a block of bytes the trace leaves out
//   v.Table(table, key, rows) a 1-based table whose trace shows its first
//                             `rows` rows, each row walked by WalkRow
// and a row visitor two: `r.Cell(x)` for a value, `r.Filter(flag)` for the
// flag that says whether the trace shows the row at all (with its index).
#pragma once

#include <cstddef>
#include <cstdint>

#include "world/world.h"

namespace dk {

// Where a field stands in the trace line: its name there and its place.
struct TraceKey {
  const char* Name = nullptr;
  int Place = -1;
};
inline constexpr TraceKey kNotTraced{};
inline constexpr int kTracePlaces = 16;

// The fields that WalkWorld walks, part by part, in each part's order and
// with its types: on every ABI each mirror has its part's size, and
// WorldFieldsWalked World's, exactly when the parts and World have no field
// besides these. A test compares the sizes, so that a field added to World
// or to one of its parts is not left out of the checksum and the trace (add
// it to WalkWorld and here, then re-record the demos with
// scripts/record-demos).
struct GameStateFieldsWalked {
  decltype(GameState::PlayerX) PlayerX;
  decltype(GameState::PlayerY) PlayerY;
  decltype(GameState::PlayerAngle) PlayerAngle;
  decltype(GameState::Health) Health;
  decltype(GameState::Ammo) Ammo;
  decltype(GameState::BottlesLeft) BottlesLeft;
  decltype(GameState::MapVisible) MapVisible;
  decltype(GameState::GameOver) GameOver;
  decltype(GameState::LastCastTick) LastCastTick;
  decltype(GameState::MoveFrames) MoveFrames;
  decltype(GameState::MoveHeading) MoveHeading;
  decltype(GameState::Monsters) Monsters;
  decltype(GameState::Items) Items;
  decltype(GameState::Bottles) Bottles;
  decltype(GameState::Fireballs) Fireballs;
  decltype(GameState::PathFrom) PathFrom;
  decltype(GameState::PathVisited) PathVisited;
  decltype(GameState::PathCost) PathCost;
  decltype(GameState::PathQueues) PathQueues;
  decltype(GameState::PathOriginX) PathOriginX;
  decltype(GameState::PathOriginY) PathOriginY;
  decltype(GameState::PathChanged) PathChanged;
  decltype(GameState::HurtPhase) HurtPhase;
  decltype(GameState::FlashShown) FlashShown;
  decltype(GameState::FpsTick) FpsTick;
  decltype(GameState::FpsFrames) FpsFrames;
  decltype(GameState::FpsValue) FpsValue;
  decltype(GameState::Rng) Rng;
};

struct AssetsFieldsWalked {
  decltype(Assets::MapGrid) MapGrid;
  decltype(Assets::Textures) Textures;
  decltype(Assets::TextureSize) TextureSize;
};

struct FrameFieldsWalked {
  decltype(Frame::BackBuffer) BackBuffer;
  decltype(Frame::ZBuffer) ZBuffer;
  decltype(Frame::SpriteCount) SpriteCount;
  decltype(Frame::Sprites) Sprites;
};

struct WorldFieldsWalked : GameStateFieldsWalked, AssetsFieldsWalked, FrameFieldsWalked {};

template <typename R>
void WalkRow(R& r, const Monster& m) {
  r.Cell(m.Kind);
  r.Cell(m.X);
  r.Cell(m.Y);
  r.Cell(m.GoalX);
  r.Cell(m.GoalY);
  r.Cell(m.BurnTimer);
  r.Cell(m.Health);
}

template <typename R>
void WalkRow(R& r, const Item& it) {
  r.Cell(it.Kind);
  r.Cell(it.X);
  r.Cell(it.Y);
}

template <typename R>
void WalkRow(R& r, const Bottle& b) {
  r.Cell(b.X);
  r.Cell(b.Y);
  r.Cell(b.Active);
}

// The trace shows only the fireballs in flight, each with its index.
template <typename R>
void WalkRow(R& r, const Fireball& f) {
  r.Cell(f.X);
  r.Cell(f.Y);
  r.Cell(f.DX);
  r.Cell(f.DY);
  r.Filter(f.Active);
}

template <typename R>
void WalkRow(R& r, const Sprite& s) {
  r.Cell(s.TextureId);
  r.Cell(s.X);
  r.Cell(s.Y);
  r.Cell(s.Size);
  r.Cell(s.Lift);
  r.Cell(s.DistSq);
}

template <typename V>
void WalkPathCell(V& v, const PathCell& c) {
  v.Value(c.X, kNotTraced);
  v.Value(c.Y, kNotTraced);
}

// Every field of the World, in the checksum's order. The order is part of
// every recorded demo, so it stays as it is; it runs across the three parts.
template <typename V>
void WalkWorld(const World& w, V& v) {
  v.Value(w.PlayerX, TraceKey{"PlayerX", 0});
  v.Value(w.PlayerY, TraceKey{"PlayerY", 1});
  v.Value(w.PlayerAngle, TraceKey{"PlayerAngle", 2});
  v.Value(w.Health, TraceKey{"Health", 3});
  v.Value(w.Ammo, TraceKey{"Ammo", 4});
  v.Value(w.BottlesLeft, TraceKey{"BottlesLeft", 5});

  v.Value(w.MapVisible, TraceKey{"MapVisible", 6});
  v.Value(w.GameOver, TraceKey{"GameOver", 7});
  v.Value(w.LastCastTick, kNotTraced);
  v.Value(w.MoveFrames, kNotTraced);
  v.Value(w.MoveHeading, kNotTraced);
  v.Value(w.SpriteCount, kNotTraced);

  v.Table(w.Monsters, TraceKey{"Monsters", 11}, kMonsterCount);
  v.Table(w.Items, TraceKey{"Items", 12}, kItemCount);
  v.Table(w.Bottles, TraceKey{"Bottles", 13}, kBottleCount);
  v.Table(w.Fireballs, TraceKey{"Fireballs", 14}, kFireballCount);
  v.Table(w.Sprites, TraceKey{"Sprites", 15}, w.SpriteCount);

  v.Bytes(w.BackBuffer.data(), w.BackBuffer.size());
  v.Bytes(w.MapGrid.data(), w.MapGrid.size());

  for (std::size_t slot = 0; slot < w.Textures.size(); ++slot) {
    const auto& block = w.Textures[slot];
    v.Value(block != nullptr, kNotTraced);
    if (block) v.Bytes(block->data(), block->size());
    v.Value(w.TextureSize[slot], kNotTraced);
  }

  for (Real z : w.ZBuffer) v.Value(z, kNotTraced);

  for (const PathCell& c : w.PathFrom) WalkPathCell(v, c);
  v.Bytes(w.PathVisited.data(), w.PathVisited.size());
  for (std::uint16_t c : w.PathCost) v.Value(c, kNotTraced);
  for (const auto& queue : w.PathQueues) {
    v.Value(queue != nullptr, kNotTraced);
    if (!queue) continue;
    v.Value(queue->Count, kNotTraced);
    for (const PathCell& c : queue->Cells) WalkPathCell(v, c);
  }
  v.Value(w.PathOriginX, kNotTraced);
  v.Value(w.PathOriginY, kNotTraced);
  v.Value(w.PathChanged, kNotTraced);

  v.Value(w.HurtPhase, TraceKey{"HurtPhase", 9});
  v.Value(w.FlashShown, TraceKey{"Flash", 10});

  v.Value(w.FpsTick, kNotTraced);
  v.Value(w.FpsFrames, kNotTraced);
  v.Value(w.FpsValue, TraceKey{"FpsValue", 8});

  for (std::uint64_t s : w.Rng.State) v.Value(s, kNotTraced);
  v.Value(w.Rng.Seed, kNotTraced);
}

}  // namespace dk
