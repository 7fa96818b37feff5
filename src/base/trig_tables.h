// The constants of the game's sine, cosine and arctangent (trig_tables.cpp,
// made by scripts/make-trig-tables).
#pragma once

#include <cstdint>

namespace dk::trig_tables {

inline constexpr int kTwoOverPiWords = 272;
inline constexpr int kWideWords = 13;
inline constexpr int kArcTanSteps = 64;
inline constexpr int kSinSteps = 128;
inline constexpr int kSinWords = 2;

extern const std::uint64_t kTwoOverPi[kTwoOverPiWords];
extern const std::uint64_t kPiOver4[kWideWords];
extern const std::uint64_t kArcTanOfStep[kArcTanSteps + 1][kWideWords];
extern const std::uint64_t kSinOfStep[kSinSteps][kSinWords];

}  // namespace dk::trig_tables
