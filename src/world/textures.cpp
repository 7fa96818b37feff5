/*
 * Reads square pictures written as colour letters into the World's texture slots, as palette
 * indices. LoadTextures empties the store, then passes each slot's file to LoadTexture, which
 * turns away empty and LF-only files before LoadTextureFromText parses the rest. A LoadError
 * leaves the loop at once: slots before the failing one stay loaded and those after it stay empty.
 */
#include "world/textures.h"

#include "base/os.h"
#include "world/text_reader.h"

namespace dk {

const std::array<const char*, kTextureSlots + 1> kTextureFileNames = {
    "",
    "Textures\\tex1.dat",     "Textures\\tex2.dat",  "Textures\\tex3.dat",     "Textures\\tex4.dat",
    "Textures\\tex5.dat",     "Textures\\tex6.dat",  "Textures\\tex7.dat",     "Textures\\tex8.dat",
    "Textures\\tex9.dat",     "Textures\\spAid.dat", "Textures\\torch.dat",    "Textures\\fire.dat",
    "Textures\\fireball.dat", "Textures\\pergo.dat", "Textures\\spFreeze.dat", "Textures\\bottle.dat",
    "Textures\\flame.dat",
};

namespace {
struct Letter {
  char ch;
  std::uint8_t value;
};
constexpr std::array<Letter, 18> kLetters = {{
    {'R', kRed},
    {'r', kRedRamp + 15},
    {'G', kGreen},
    {'g', kGreenRamp + 15},
    {'B', kBlue},
    {'b', kBlueRamp + 15},
    {'Y', kYellow},
    {'y', kYellowRamp + 15},
    {'O', kOrange},
    {'o', kOrangeRamp + 18},
    {'C', kOrangeRamp + 14},
    {'c', kOrangeRamp + 8},
    {'N', kAzure},
    {'n', kAzureRamp + 15},
    {'W', kWhite - 1},
    {'w', kBlack},
    {'K', kGreyRamp + 43},
    {'k', kGreyRamp + 32},
}};
// The largest side that fits a block: at 64 the last texel lands on 63 * 64 + 63 = 4095, the final
// byte.
constexpr std::int32_t kMaxSide = 64;
}  // namespace

std::uint8_t TexelValue(std::uint8_t letter) {
  for (const auto& l : kLetters) {
    if (static_cast<std::uint8_t>(l.ch) == letter) return l.value;
  }
  // Not an error: the 26 that the reader gives past the end also lands here, so rows missing from
  // a file come out transparent.
  return kTransparent;
}

char TexelLetter(std::uint8_t value) {
  for (const auto& l : kLetters) {
    if (l.value == value) return l.ch;
  }
  return '.';
}

void LoadTextureFromText(World& world, std::int32_t slot, const std::string& bytes, const std::string& name) {
  // A fresh block for the slot; any earlier one is released by the reset.
  // The block starts zeroed, so a texture smaller than 64 leaves defined bytes.
  world.Textures[slot] = std::make_unique<TextureBlock>();
  // Cleared before parsing, so that a side length that throws leaves side 0 and not the earlier
  // texture's side.
  world.TextureSize[slot] = 0;
  TextReader in(bytes);
  std::string why;
  auto side = in.ReadInteger(&why);
  if (!side) throw LoadError(name + ": side length: " + why);
  if (*side < 1 || *side > kMaxSide) {
    throw LoadError(name + ": side length " + std::to_string(*side) + " is outside 1..64");
  }
  world.TextureSize[slot] = *side;
  in.SkipLine();
  TextureBlock& block = *world.Textures[slot];
  for (std::int32_t v = 0; v <= world.TextureSize[slot] - 1; ++v) {
    for (std::int32_t u = 0; u <= world.TextureSize[slot] - 1; ++u) {
      // The file runs row by row, but the block is stored by column with a stride of 64 whatever
      // the side: u = 2, v = 1 goes to byte 129.
      block[static_cast<std::size_t>(u * 64 + v)] = TexelValue(in.ReadChar());
    }
    in.SkipLine();
  }
}

void LoadTexture(World& world, std::int32_t slot, const std::filesystem::path& file) {
  const std::string bytes = ReadWholeFile(file);
  const std::string name = Utf8OfPath(file);
  if (bytes.empty()) throw LoadError(name + ": the file is empty");
  // Only a CR ends a line for TextReader, so without one the first SkipLine would run to the end
  // of the file and every texel would read as transparent.
  if (HasLfOnlyLineEnds(bytes)) {
    throw LoadError(name + ": the file has LF line ends; the texture format needs CR LF (convert it, e.g. with unix2dos)");
  }
  LoadTextureFromText(world, slot, bytes, name);
}

void LoadTextures(World& world, const DataDir& data) {
  FreeTextures(world);
  for (std::int32_t slot = 1; slot <= kTextureSlots; ++slot) {
    LoadTexture(world, slot, data.Resolve(kTextureFileNames[slot]));
  }
}

void FreeTextures(World& world) {
  for (auto& block : world.Textures) block.reset();
  world.TextureSize.fill(0);
}

}  // namespace dk
