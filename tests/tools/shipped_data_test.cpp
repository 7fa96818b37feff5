// The data that comes with the game is what the tools make, and the game
// reads it as meant.
#include <gtest/gtest.h>

#include <memory>

#include "commands.h"
#include "contact_sheet.h"
#include "map_check.h"
#include "maze.h"
#include "texture_art.h"
#include "world/data_files.h"
#include "world/textures.h"

namespace dk::tools {
namespace {

const std::filesystem::path kData = DROSKELM_DATA_DIR;

TEST(ShippedData, TheMapPassesTheChecker) {
  const MapReport r = CheckMapFile(kData / "Map.Txt");
  EXPECT_TRUE(r.Passed()) << FormatReport(r);
  // Stricter than the game needs: a warning would not fail the check, but the shipped map may not
  // have any.
  EXPECT_TRUE(r.Warnings.empty()) << FormatReport(r);
}

TEST(ShippedData, TheMapIsTheGeneratorsMapOfTheShippedSeed) {
  // Compared byte for byte, line ends included, so any change to the generator that alters this
  // maze also calls for a new Map.Txt.
  EXPECT_EQ(ReadWholeFile(kData / "Map.Txt"), MapFileText(GenerateMaze(kShippedMapSeed)))
      << "regenerate with: droskelm-mapgen --seed " << kShippedMapSeed << " -o data/Map.Txt";
}

TEST(ShippedData, TheTexturesAreThePaintersTextures) {
  for (int slot = 1; slot <= kTextureSlots; ++slot) {
    const auto file = kData / "Textures" / SlotFileName(slot);
    EXPECT_EQ(ReadWholeFile(file), TextureFileText(PaintTexture(slot)))
        << file << ": regenerate with: droskelm-texgen -o data/Textures";
  }
}

TEST(ShippedData, TheGameLoadsEveryTexture) {
  auto world = std::make_unique<World>();
  LoadTextures(*world, DataDir(kData));
  // The same folder read a second way, by the tools' reader, so that the game's loader and the
  // tools are both held to these files. The loop starts at 1, the first slot with a texture.
  const TextureSet set = ReadTextureSet(kData);
  for (int slot = 1; slot <= kTextureSlots; ++slot) {
    EXPECT_EQ(world->TextureSize[static_cast<std::size_t>(slot)], 64) << slot;
    EXPECT_EQ(set[static_cast<std::size_t>(slot)], PaintTexture(slot)) << slot;
  }
}

}  // namespace
}  // namespace dk::tools
