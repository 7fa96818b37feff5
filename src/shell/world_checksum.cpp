#include "shell/world_checksum.h"

#include <cstring>
#include <limits>

#include "world/data_checksum.h"

namespace dk {

namespace {

static_assert(std::numeric_limits<Real>::digits == 64, "a Real is hashed as its 10 bytes of x87 extended format");
constexpr std::size_t kRealBytes = 10;

class WorldHasher {
 public:
  void Int(std::int64_t v) { sum_.AddInt(static_cast<std::uint64_t>(v), 4); }
  void Wide(std::uint64_t v) { sum_.AddInt(v, 8); }
  void Flag(bool b) { sum_.AddInt(b ? 1 : 0, 1); }
  // Only the value bytes: the padding of a long double holds anything.
  void Number(Real r) {
    unsigned char bytes[sizeof(Real)];
    std::memcpy(bytes, &r, sizeof(Real));
    sum_.Add(bytes, kRealBytes);
  }
  void Bytes(const void* p, std::size_t n) { sum_.Add(p, n); }
  std::uint64_t Value() const { return sum_.Value(); }

 private:
  Checksum64 sum_;
};

}  // namespace

std::uint64_t WorldChecksum(const World& w) {
  WorldHasher h;
  h.Number(w.PlayerX);
  h.Number(w.PlayerY);
  h.Number(w.PlayerAngle);
  h.Int(w.Health);
  h.Int(w.Ammo);
  h.Int(w.BottlesLeft);

  h.Flag(w.MapVisible);
  h.Flag(w.GameOver);
  h.Int(w.LastCastTick);
  h.Int(w.MoveFrames);
  h.Number(w.MoveHeading);
  h.Int(w.SpriteCount);

  for (std::int32_t i = 1; i <= kMonsterCount; ++i) {
    const Monster& m = w.Monsters[i];
    h.Int(m.Kind);
    h.Number(m.X);
    h.Number(m.Y);
    h.Number(m.GoalX);
    h.Number(m.GoalY);
    h.Int(m.BurnTimer);
    h.Int(m.Health);
  }
  for (std::int32_t i = 1; i <= kItemCount; ++i) {
    const Item& it = w.Items[i];
    h.Int(it.Kind);
    h.Number(it.X);
    h.Number(it.Y);
  }
  for (std::int32_t i = 1; i <= kBottleCount; ++i) {
    const Bottle& b = w.Bottles[i];
    h.Number(b.X);
    h.Number(b.Y);
    h.Flag(b.Active);
  }
  for (std::int32_t i = 1; i <= kFireballCount; ++i) {
    const Fireball& f = w.Fireballs[i];
    h.Number(f.X);
    h.Number(f.Y);
    h.Number(f.DX);
    h.Number(f.DY);
    h.Flag(f.Active);
  }
  for (std::int32_t i = 1; i <= kSpriteCapacity; ++i) {
    const Sprite& s = w.Sprites[i];
    h.Int(s.TextureId);
    h.Number(s.X);
    h.Number(s.Y);
    h.Number(s.Size);
    h.Number(s.Lift);
    h.Number(s.DistSq);
  }

  h.Bytes(w.BackBuffer.data(), w.BackBuffer.size());
  h.Bytes(w.MapGrid.data(), w.MapGrid.size());

  for (std::int32_t slot = 0; slot <= kTextureSlots; ++slot) {
    const auto& block = w.Textures[static_cast<std::size_t>(slot)];
    h.Flag(block != nullptr);
    if (block) h.Bytes(block->data(), block->size());
    h.Int(w.TextureSize[static_cast<std::size_t>(slot)]);
  }

  for (Real z : w.ZBuffer) h.Number(z);

  for (const PathCell& c : w.PathFrom) {
    h.Int(c.X);
    h.Int(c.Y);
  }
  h.Bytes(w.PathVisited.data(), w.PathVisited.size());
  for (std::uint16_t c : w.PathCost) h.Int(c);
  for (const auto& queue : w.PathQueues) {
    h.Flag(queue != nullptr);
    if (!queue) continue;
    h.Int(queue->Count);
    for (const PathCell& c : queue->Cells) {
      h.Int(c.X);
      h.Int(c.Y);
    }
  }
  h.Int(w.PathOriginX);
  h.Int(w.PathOriginY);
  h.Flag(w.PathChanged);

  h.Int(w.HurtPhase);
  h.Flag(w.FlashShown);

  h.Int(w.FpsTick);
  h.Int(w.FpsFrames);
  h.Int(w.FpsValue);

  for (std::uint64_t s : w.Rng.State) h.Wide(s);
  h.Wide(w.Rng.Seed);
  return h.Value();
}

}  // namespace dk
