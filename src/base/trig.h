// The game's own sine, cosine and arctangent on the bits of 80-bit extended
// reals: each result is the exact value rounded to the nearest 80-bit real
// (ties to even), for every finite argument, computed in integer arithmetic
// alone, so every machine and compiler gets the same bits.
//
// Method (trig.cpp has the details): the value is evaluated in fixed point
// 128 bits wide with an error bound far below half a unit in the last place
// (sin and cos from a table of sin(j pi/256) and short series); if the bound
// does not settle which way the result rounds, the evaluation runs again 384
// and then 768 bits wide.
//
// Zeros keep their sign (cos gives 1); infinities give the x87's default NaN
// for sin and cos and +-pi/2 for arctan; a quiet NaN passes through, a
// signalling one comes back quieted; unsupported encodings (an exponent with
// the integer bit clear) give the default NaN, as on the x87.
#pragma once

#include "base/binary80.h"

namespace dk {

// The x87's default ("real indefinite") NaN: negative, quiet, payload zero.
inline constexpr Binary80 kBinary80DefaultNaN{0xC000000000000000u, 0xFFFF};

Binary80 SinBits(Binary80 x);
Binary80 CosBits(Binary80 x);
// Both at once, each the same bits as SinBits' and CosBits'.
void SinCosBits(Binary80 x, Binary80& sine, Binary80& cosine);
Binary80 ArcTanBits(Binary80 x);

}  // namespace dk
