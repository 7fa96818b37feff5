// One evaluation of the game's sine, cosine or arctangent at a fixed width of
// N 64-bit words, for the tests: it gives false when its error bound does not
// settle the rounding, which SinBits, CosBits and ArcTanBits answer by trying
// again wider. Defined for N = 2, 6 and 12; finite arguments of magnitude
// 2^-40 or more only. At N = 2, sin and cos are the table-driven evaluation
// (steps of pi/256, short series), at 6 and 12 the long series on
// |r| <= pi/4; any evaluation that settles gives the same bits.
#pragma once

#include "base/binary80.h"

namespace dk::trig_detail {

template <int N>
bool SinCosAt(Binary80 x, bool cosine, Binary80& result);

template <int N>
bool ArcTanAt(Binary80 x, Binary80& result);

}  // namespace dk::trig_detail
