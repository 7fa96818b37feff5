// The texture store: seventeen square pictures of palette indices, read from
// text files of colour letters at start-up and kept until the end.
#pragma once

#include <array>
#include <string>

#include "world/data_files.h"
#include "world/palette.h"
#include "world/world.h"

namespace dk {

// The file of each slot 1..17 (index 0 unused), in the game's own spelling.
extern const std::array<const char*, kTextureSlots + 1> kTextureFileNames;

// The texel value of a colour letter; 255 (transparent) for anything else.
std::uint8_t TexelValue(std::uint8_t letter);
// The letter of a texel value, for writing texture files ('.' for transparent
// or for a value no letter gives).
char TexelLetter(std::uint8_t value);

// Loads texture text into a slot by the game's rules. Throws LoadError
// (prefixed with `name`) when the side length is malformed or outside 1..64.
void LoadTextureFromText(World& world, std::int32_t slot, const std::string& bytes, const std::string& name);

// Loads one file into a slot, releasing the block the slot held before.
void LoadTexture(World& world, std::int32_t slot, const std::filesystem::path& file);
// Empties every slot, then loads slots 1..17 in order from the data folder.
void LoadTextures(World& world, const DataDir& data);
// Releases the block of every slot.
void FreeTextures(World& world);

}  // namespace dk
