// The painter of the shipped textures: every picture drawn by code from
// shapes and a seeded noise, so each file can be made again bit for bit.
// Walls are 64 x 64 and repeat seamlessly from one cell to the next; sprites
// keep a clear border and a dark outline so they read against any wall.
#pragma once

#include "contact_sheet.h"
#include "texture_image.h"

namespace dk::tools {

// The picture of one slot, 1..17.
TextureImage PaintTexture(int slot);
TextureSet PaintAllTextures();

}  // namespace dk::tools
