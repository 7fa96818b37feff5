// The bits of an 80-bit extended real, laid out as the x87 keeps them: a
// sign, a 15-bit exponent biased by 16383 and a 64-bit significand whose
// leading (integer) bit is stored, not implied. Both ways of computing a
// Real, the processor's and the portable one, meet in this layout: the world
// checksum hashes it, and the game's own sine, cosine and arctangent take and
// give it, so their results are the same bits on every machine.
#pragma once

#include <cstdint>

namespace dk {

inline constexpr int kBinary80Bias = 16383;
inline constexpr std::uint16_t kBinary80SignBit = 0x8000;
inline constexpr std::uint16_t kBinary80ExponentMask = 0x7FFF;

struct Binary80 {
  std::uint64_t significand = 0;   // bit 63 is the integer bit
  std::uint16_t sign_exponent = 0;  // bit 15 the sign, bits 0..14 the biased exponent

  constexpr bool Negative() const { return (sign_exponent & kBinary80SignBit) != 0; }
  constexpr int BiasedExponent() const { return sign_exponent & kBinary80ExponentMask; }
  friend constexpr bool operator==(const Binary80&, const Binary80&) = default;
};

}  // namespace dk
