// A texture file as the game reads it, into each slot in turn: the checks
// LoadTexture makes, then the reading rules. A texture that loads must have a
// side length the 64 x 64 block can hold.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "world/textures.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte picks the slot, so loading over an earlier texture is
  // exercised as well as a first load.
  const std::int32_t slot = 1 + data[0] % dk::kTextureSlots;
  const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  if (bytes.empty() || dk::HasLfOnlyLineEnds(bytes)) return 0;
  static auto world = std::make_unique<dk::World>();
  try {
    dk::LoadTextureFromText(*world, slot, bytes, "fuzz");
  } catch (const dk::LoadError&) {
    if (!world->Textures[slot] || world->TextureSize[slot] != 0) std::abort();
    return 0;
  }
  const std::int32_t side = world->TextureSize[slot];
  if (side < 1 || side > 64 || !world->Textures[slot]) std::abort();
  // Every texel of the block is defined, whatever the side length.
  unsigned sum = 0;
  for (std::uint8_t texel : *world->Textures[slot]) sum += texel;
  volatile unsigned keep = sum;
  (void)keep;
  return 0;
}
