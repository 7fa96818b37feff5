// The maze: 64 x 64 cells read from "Map.Txt", and the solidity test that
// keeps everything that moves out of the walls.
#pragma once

#include <string>

#include "world/data_files.h"
#include "world/world.h"

namespace dk {

// Cell value of a map character: a blank is floor, anything else its code
// minus 48, modulo 256 ("0" is floor too, "1".."9" walls 1..9, ":".."A" 10..17).
std::uint8_t MapCellValue(std::uint8_t ch);

// Reads the start position and the grid from the text, by the game's rules.
// Throws LoadError (prefixed with `name`) when a start number is malformed.
void LoadMapFromText(World& world, const std::string& bytes, const std::string& name);

// Reads "Map.Txt" from the data folder and checks that the maze leaves room
// for the monsters and bottles. Throws LoadError naming the file.
void LoadMap(World& world, const DataDir& data);

// True when the point lies in a wall cell, or within 0.2 of a wall that
// shares a side with its own cell.
bool IsBlocked(const World& world, Real x, Real y);

// True when some point of the map lies outside the walls' margins and
// farther than 10 from the start: the monsters and bottles need one.
bool HasFreePlaceBeyond(const World& world, Real x, Real y, Real distance);

}  // namespace dk
