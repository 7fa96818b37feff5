// The four tools' command lines. Each returns the exit code: 0 on success,
// 1 on bad input (after one line on `err` naming the file and the problem).
#pragma once

#include <cstdint>
#include <ostream>

namespace dk::tools {

// The seed the shipped data/Map.Txt was made from.
inline constexpr std::uint64_t kShippedMapSeed = 1;

int RunMapGen(int argc, const char* const* argv, std::ostream& out, std::ostream& err);
int RunMapCheck(int argc, const char* const* argv, std::ostream& out, std::ostream& err);
int RunTexConv(int argc, const char* const* argv, std::ostream& out, std::ostream& err);
int RunTexGen(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace dk::tools
