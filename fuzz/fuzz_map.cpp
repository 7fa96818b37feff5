// The map file as the game reads it: the same checks LoadMap makes before the
// reading rules, then the solidity test over the whole field and beyond it.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "world/map.h"

using dk::operator""_r;

namespace {

void Probe(const dk::World& world, dk::Real x, dk::Real y) {
  // The answer itself is not checked here; reading it keeps the call alive.
  volatile bool blocked = dk::IsBlocked(world, x, y);
  (void)blocked;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  if (bytes.empty() || dk::HasLfOnlyLineEnds(bytes)) return 0;
  static auto world = std::make_unique<dk::World>();  // the loader writes every field it reads
  try {
    dk::LoadMapFromText(*world, bytes, "fuzz");
  } catch (const dk::LoadError&) {
    return 0;
  }
  // Wherever the start lies (the file may put it anywhere, even out of the
  // field or at a huge distance), the check for room must answer.
  volatile bool room = dk::HasFreePlaceBeyond(*world, world->PlayerX, world->PlayerY, 10.0_r);
  (void)room;

  Probe(*world, world->PlayerX, world->PlayerY);
  // Points spread over the field and a little beyond it on every side, so the
  // wrap of the cell index and the edge rows are walked too.
  std::uint32_t h = 2166136261u;
  for (std::size_t i = 0; i < size && i < 64; ++i) h = (h ^ data[i]) * 16777619u;
  for (int k = 0; k < 256; ++k) {
    h = h * 1664525u + 1013904223u;
    const dk::Real x = dk::Real(static_cast<std::int64_t>(h >> 8)) / 16777216.0_r * 80.0_r - 8.0_r;
    h = h * 1664525u + 1013904223u;
    const dk::Real y = dk::Real(static_cast<std::int64_t>(h >> 8)) / 16777216.0_r * 80.0_r - 8.0_r;
    Probe(*world, x, y);
  }
  const dk::Real odd[] = {-0.5_r, -64.5_r, 63.9_r, 64.5_r, 127.5_r, 1e30_r, -1e30_r, 4e9_r,
                          dk::Real::FromBinary80({0x8000000000000000ULL, 0x7FFF}),
                          dk::Real::FromBinary80({0x8000000000000000ULL, 0xFFFF}),
                          dk::Real::FromBinary80({0xC000000000000000ULL, 0xFFFF}),
                          dk::Real::FromBinary80({0xFFFFFFFFFFFFFFFFULL, 0x7FFE})};
  for (dk::Real a : odd) {
    Probe(*world, a, 5.5_r);
    Probe(*world, 5.5_r, a);
    Probe(*world, a, a);
  }
  return 0;
}
