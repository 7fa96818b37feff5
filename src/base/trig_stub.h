// Sine, cosine and arctangent on the bits of an extended real, for as long as
// the game's own correctly rounded ones are not in: the C library's, through
// the x87 `long double`.
#pragma once

#include "base/binary80.h"

namespace dk::trig_stub {

Binary80 Sin(Binary80 a);
Binary80 Cos(Binary80 a);
Binary80 ArcTan(Binary80 a);

}  // namespace dk::trig_stub
