// A tiny 3 x 5 capital font for the labels of the tools' pictures.
#pragma once

#include <string_view>

#include "base/png.h"
#include "texture_image.h"

namespace dk::tools {

// Draws the text (letters shown as capitals; digits, '.', ':', '-' and blanks;
// anything else as a blank), each font pixel `scale` x `scale`, clipped.
void DrawLabel(RgbaImage& image, int x, int y, std::string_view text, Rgb colour, int scale);
int LabelWidth(std::string_view text, int scale);

}  // namespace dk::tools
