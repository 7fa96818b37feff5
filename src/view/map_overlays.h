// What a player may switch on for the overhead map beyond the walls the game
// drew: markers of the things on it, and a map that stands still, north up, with the
// maze's first line at the top. The game never draws these into its own
// back buffer; the shell composes them over a copy of its pictures.
#pragma once

#include <cstdint>

#include "base/real.h"
#include "world/palette.h"
#include "world/world.h"

namespace dk {

// Monsters within this many cells of the player are marked.
inline constexpr Real kMarkedMonsterReach = 8.0_r;

// The north-up map, standing still: every cell a square of kNorthUpMapCellPixels, the maze's
// first line (X 0) at the top and its first column (Y 0) at the left, the
// whole maze in the middle of the picture.
inline constexpr std::int32_t kNorthUpMapCellPixels = 3;
inline constexpr std::int32_t kNorthUpMapLeft = (kScreenWidth - kMapSize * kNorthUpMapCellPixels) / 2;
inline constexpr std::int32_t kNorthUpMapTop = (kScreenHeight - kMapSize * kNorthUpMapCellPixels) / 2;

// The colours of the markers, none of them the hurt flash's, and of the dark
// edge around each marker and the arrow.
inline constexpr std::uint8_t kBottleMarkerColour = kAzure;
inline constexpr std::uint8_t kAidMarkerColour = kGreen;
inline constexpr std::uint8_t kChargeMarkerColour = kOrange;
inline constexpr std::uint8_t kMonsterMarkerColour = kRed;
inline constexpr std::uint8_t kBurningMarkerColour = kYellow;
inline constexpr std::uint8_t kMarkerEdgeColour = kBlack;

// The walls of the whole maze standing still, in the map's colour, and the
// player's arrow at the player's place, pointing the nearest of eight ways
// to the heading. Like the game's map it paints only walls and the arrow.
void DrawNorthUpMap(const GameState& state, const Assets& assets, Frame& frame);

// Marks on the map drawn from `state` (the game's, turning with the player,
// or the north-up one) the aid and charge items, the bottles still to find and
// the living monsters within kMarkedMonsterReach, each a small shape of its
// own colour inside a dark edge; then the player's arrow again, inside a
// dark edge, above them all.
void DrawMapMarkers(const GameState& state, bool north_up, Frame& frame);

}  // namespace dk
