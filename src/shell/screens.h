// The title page, the end sequence and the credits page.
#pragma once

#include <string_view>

#include "platform/platform.h"
#include "world/world.h"

namespace dk {

// The line of the credits page that names this version of the game.
inline constexpr std::string_view kMakersNotice = "DROSKELM, A MODERN PORT, 2026";

// Draws the story, shows it, and returns after taking exactly one character.
void ShowTitleScreen(World& world, Platform& platform);
// The maze with "YOU WIN..." or "YOU LOSE..." until Esc; the player can turn
// and walk, nothing else moves. Returns at once when the game was neither
// won nor lost.
void RunEnding(World& world, Platform& platform);
// Shows the credits for 150 ticks, or until a key waits (which stays unread).
void ShowCredits(World& world, Platform& platform);

}  // namespace dk
