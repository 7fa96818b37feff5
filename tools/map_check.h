// The map checker: reads a map file as the game does and says what the game
// would make of it: layout and line ends, the start, the outer wall, which
// free cells can be reached, room for the monsters and bottles, and which
// wall textures are used.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "base/png.h"
#include "base/real.h"
#include "texture_image.h"
#include "world/world.h"

namespace dk::tools {

struct Cell {
  int Row = 0, Col = 0;
  bool operator==(const Cell&) const = default;
};

struct MapReport {
  std::string Name;
  std::vector<std::string> Errors;    // the game would misread the map, or it cannot be played
  std::vector<std::string> Warnings;  // read as written, but probably not what was meant
  std::vector<std::string> Notes;     // the summary

  bool HasGrid = false;  // false when the start numbers could not be read
  Real StartX{}, StartY{};
  int StartRow = -1, StartCol = -1;  // -1 when the start lies off the map
  std::array<std::uint8_t, kMapCells> Cells{};
  std::array<bool, kMapCells> Reached{};
  std::vector<Cell> OpenBorder, Unreachable, DeadEnds;
  int FreeCells = 0, ReachedCells = 0, FarCells = 0;
  std::array<int, 256> CellsOfValue{};

  bool Passed() const { return Errors.empty(); }
  std::uint8_t At(int r, int c) const { return Cells[static_cast<std::size_t>(CellIndex(r, c))]; }
};

// Free cells whose centre lies farther than this from the start are where the
// monsters and bottles go; fewer than kFewFarCells of them draws a warning.
inline constexpr int kFewFarCells = 200;

MapReport CheckMap(const std::string& bytes, const std::string& name);
// Reads the file first; throws LoadError naming it when it cannot be read.
MapReport CheckMapFile(const std::filesystem::path& path);

// The report as text, one finding a line.
std::string FormatReport(const MapReport& report);

// A picture of the maze, `scale` pixels a cell, rows downwards and columns
// across as in the file: walls in the colour of their texture slot, free
// cells light (lighter beyond 10 from the start), unreachable cells red, the
// start a green dot, dead ends an orange dot, open border cells outlined red.
RgbaImage MapPicture(const MapReport& report, int scale);

// The colour the picture gives a cell value.
Rgb MapColour(std::uint8_t value);

}  // namespace dk::tools
