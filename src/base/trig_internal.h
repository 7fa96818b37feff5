// One evaluation of the game's sine, cosine or arctangent at a fixed width of
// N 64-bit words, for the tests: it gives false when its error bound does not
// settle the rounding, which SinBits, CosBits and ArcTanBits answer by trying
// again wider. Defined for N = 2, 6 and 12; finite arguments of magnitude
// 2^-40 or more only.
#pragma once

#include "base/binary80.h"

namespace dk::trig_detail {

template <int N>
bool SinCosAt(Binary80 x, bool cosine, Binary80& result);

template <int N>
bool ArcTanAt(Binary80 x, Binary80& result);

}  // namespace dk::trig_detail
