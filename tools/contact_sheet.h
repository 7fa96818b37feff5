// The contact sheet: all seventeen textures of a folder on one picture, each
// at its true colours and, beneath, as the view shades it far off, near and
// close up.
#pragma once

#include <array>
#include <filesystem>

#include "base/png.h"
#include "texture_image.h"
#include "world/world.h"

namespace dk::tools {

using TextureSet = std::array<TextureImage, kTextureSlots + 1>;  // slots 1..17

// The brightness factors of the three small previews.
inline constexpr std::array<Real, 3> kPreviewShades = {0.3_r, 1.6_r, 2.5_r};

// Reads the seventeen files from a Textures folder, or from the Textures
// folder inside a data folder. Throws ToolError naming a missing or bad file.
TextureSet ReadTextureSet(const std::filesystem::path& dir);

RgbaImage ContactSheet(const TextureSet& textures);

// The file name of a slot without its folder ("tex1.dat").
std::string SlotFileName(int slot);

}  // namespace dk::tools
