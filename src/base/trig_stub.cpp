/*
 * Moves an argument's ten bytes into a `long double`, calls the C library and moves the result's
 * bytes back.
 */
#include "base/trig_stub.h"

#include <cfloat>
#include <cmath>
#include <cstring>

static_assert(LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384,
              "until the game's own sine, cosine and arctangent are in, they come from the x87 C library");

namespace dk::trig_stub {

namespace {

// The significand goes first because the x87 format is little-endian in memory.
long double In(Binary80 b) {
  unsigned char bytes[10];
  std::memcpy(bytes, &b.significand, 8);
  std::memcpy(bytes + 8, &b.sign_exponent, 2);
  long double v = 0.0L;
  std::memcpy(&v, bytes, 10);
  return v;
}

// Only ten bytes are taken, since whatever `long double` occupies beyond them is padding with
// unspecified contents.
Binary80 Out(long double v) {
  unsigned char bytes[10];
  std::memcpy(bytes, &v, 10);
  Binary80 b;
  std::memcpy(&b.significand, bytes, 8);
  std::memcpy(&b.sign_exponent, bytes + 8, 2);
  return b;
}

}  // namespace

Binary80 Sin(Binary80 a) { return Out(std::sin(In(a))); }
Binary80 Cos(Binary80 a) { return Out(std::cos(In(a))); }
Binary80 ArcTan(Binary80 a) { return Out(std::atan(In(a))); }

}  // namespace dk::trig_stub
