// The three routines that put the 3D view's pixels into the frame's back
// buffer, one screen column at a time: a solid run, a textured and shaded
// run, and the darkening of one dark square of the floor checkerboard. They
// read the textures and write only the frame.
#pragma once

#include <cstdint>
#include <span>

#include "world/palette.h"
#include "world/world.h"

namespace dk {

// Walls above the loaded slots, and runs with no usable texture, are painted
// in this grey.
inline constexpr std::uint8_t kSolidColour = kGreyRamp + 18;

// The drawing state of the column being drawn. The caller sets Column,
// ClipRow 200 and FloorEdge 200 before the first run of a column, and Shade
// before DrawColumn.
struct ColumnState {
  std::int32_t Column = 0;
  // Exclusive bottom bound of the next run; each run lowers it to its top.
  std::int32_t ClipRow = 200;
  // Fractional row up to which the floor of this column has been processed,
  // working upward from the bottom of the screen.
  Real FloorEdge = 200.0_r;
  // Factor on texel levels: 1 keeps them, below 1 darkens, above brightens.
  Real Shade = 1.0_r;
};

// Paints rows top..bottom of the column in one colour, clipped to the screen
// and to ClipRow.
void FillColumn(Frame& frame, ColumnState& state, std::int32_t top, std::int32_t bottom, std::uint8_t colour);

// Paints rows top..bottom with column tex_column of a texture stretched over
// the exact run top_exact..bottom_exact, its levels scaled by Shade; texel 255
// leaves the pixel as it is. A texture id outside 1..17 (or a slot with no
// picture) and a run of almost no height paint solid colour 210 instead.
void DrawColumn(const Assets& assets, Frame& frame, ColumnState& state, std::int32_t top, std::int32_t bottom,
                Real top_exact, Real bottom_exact, std::int32_t tex_column, std::int32_t texture_id);

// One DrawColumn call in a column of its own: the run, and the Shade of a
// ColumnState that starts it with ClipRow 200.
struct ColumnRun {
  std::int32_t Column = 0;
  Real Shade = 1.0_r;
  std::int32_t Top = 0, Bottom = 0;
  Real TopExact{}, BottomExact{};
  std::int32_t TexColumn = 0;
  std::int32_t TextureId = 0;
};

// DrawColumn for each run, each from a fresh ColumnState (ClipRow 200), in
// columns that differ from run to run. The pixels are those of drawing the
// runs one after another; two textured runs at a time are drawn in one loop,
// so that their texture rows advance side by side.
void DrawColumnRuns(const Assets& assets, Frame& frame, std::span<const ColumnRun> runs);
// The runs its callers gather before each DrawColumnRuns.
inline constexpr std::size_t kRunBatch = 16;

// Darkens the floor between near_edge and far_edge (fractional rows, the far
// edge normally the higher one) to black, blending the two end pixels by how
// much of them the stretch covers, and moves FloorEdge to far_edge.
void ShadeFloorSpan(Frame& frame, ColumnState& state, Real near_edge, Real far_edge);

// The floor a ray crossed, stretch after stretch away from the eye: the far
// edge of each stretch and whether it is a dark square. ShadeFloorSpans
// shades the dark ones as ShadeFloorSpan would, in that order, each from the
// far edge of the stretch before it (the first from FloorEdge), and leaves
// FloorEdge at the last far edge.
void ShadeFloorSpans(Frame& frame, ColumnState& state, std::span<const Real> far_edges, const bool* dark);

}  // namespace dk
