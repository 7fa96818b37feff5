// The maze generator: rooms of many sizes joined by winding corridors, with
// loops cut in where the way round is long, wall textures by region and a
// few special walls. The same seed always gives the same maze.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "world/world.h"

namespace dk::tools {

struct Room {
  int Row = 0, Col = 0;       // top-left floor cell
  int Height = 0, Width = 0;  // in cells
  bool Contains(int r, int c) const { return r >= Row && r < Row + Height && c >= Col && c < Col + Width; }
};

struct Maze {
  int StartRow = 0, StartCol = 0;
  std::array<std::uint8_t, kMapCells> Cells{};  // CellIndex(row, col): 0 floor, 1..17 a wall's texture
  std::vector<Room> Rooms;

  std::uint8_t At(int r, int c) const { return Cells[static_cast<std::size_t>(CellIndex(r, c))]; }
  std::uint8_t& At(int r, int c) { return Cells[static_cast<std::size_t>(CellIndex(r, c))]; }
};

Maze GenerateMaze(std::uint64_t seed);

// The map file: "X Y" of the start (line and character of its cell, counted
// from 1), then 64 rows of 64 cells, floor as a blank, walls as the digits
// 1..9 and the characters ':' .. 'A' for 10..17; CR LF line ends.
std::string MapFileText(const Maze& maze);

// The character of a cell value in the map file.
char MapChar(std::uint8_t value);

}  // namespace dk::tools
