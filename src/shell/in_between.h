// --smooth: pictures between two passes, for a display that shows more
// pictures a second than the game makes. At every pass's flip it keeps what
// the view reads of the state the pass drew; an in-between picture is drawn
// by the view from a state between the last two of those, into a frame of its
// own. It reads the world and changes nothing in it, and makes no platform
// call: the trace and a demo cannot tell a run with in-betweens from one
// without them.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "base/real.h"
#include "platform/pc/smooth_pictures.h"
#include "player/input.h"
#include "shell/game.h"
#include "world/world.h"

namespace dk {

class Overlays;

class InBetweens : public PhaseObserver {
 public:
  // Observes `session`'s phases to keep each pass's state.
  InBetweens(const World& world, Session& session);
  ~InBetweens();
  InBetweens(const InBetweens&) = delete;
  InBetweens& operator=(const InBetweens&) = delete;

  void AtPhase(std::string_view phase) override;

  // True while there is something between two pictures: the game is in play
  // and has shown two pictures of it. Elsewhere (the title, the end sequence,
  // the credits) the picture stays as the last one shown.
  bool Ready() const;

  // The picture at `fraction` of the way from the next-to-last pass's state
  // (0) to the last one's (1): the player's position, the monsters' and the
  // fireballs' positions in between. The heading is no blend: it is the last
  // pass's, turned as the game will turn it with the mouse at `mouse_x`
  // (the motion it has not taken yet), so turning shows no delay. The
  // overhead map is drawn at that position and heading; the flash and the
  // HUD as the last pass left them. At fraction 1 with the mouse at the
  // centre it is the last pass's picture.
  const Frame& Draw(Real fraction, std::int32_t mouse_x = kMouseCentre);

  // True when the picture at fraction 0 with the mouse at `mouse_x` looks
  // another way than the next-to-last pass's own picture.
  bool Turned(std::int32_t mouse_x) const;

  // The state the last Draw drew from.
  const GameState& Between() const { return *between_; }

  // From now on Draw also keeps the picture before the hurt flash and the
  // one before the overhead map, for what is composed over the picture
  // (shell/overlays.h).
  void KeepStages() { keep_stages_ = true; }
  const std::array<std::uint8_t, kScreenBytes>& BeforeFlash() const { return before_flash_; }
  const std::array<std::uint8_t, kScreenBytes>& BeforeMap() const { return before_map_; }

 private:
  const World& world_;
  Session& session_;
  std::unique_ptr<GameState> before_, last_, between_;
  std::unique_ptr<Frame> frame_;
  int kept_ = 0;  // passes kept since play began, up to 2
  bool keep_stages_ = false;
  std::array<std::uint8_t, kScreenBytes> before_flash_{};
  std::array<std::uint8_t, kScreenBytes> before_map_{};
};

// The part of the state the view and the HUD read, copied from one state to
// another: the player, the tables, the map and flash flags and the HUD's figures.
void CopyViewedState(const GameState& from, GameState& to);

// a + (b - a) x t, exactly a at t = 0 and exactly b at t = 1.
Real Lerp(Real a, Real b, Real t);

// The in-betweens for a host of the PC (the window, the page), which asks
// for them from its pass wait, the part of the pass gone as a fraction.
class PicturesForAHost final : public PicturesBetweenPasses {
 public:
  PicturesForAHost(const World& world, Session& session) : pictures_(world, session) {}
  // The overlays the in-betweens are shown through, as the passes' pictures
  // are (none: as drawn).
  void ShowThrough(Overlays* overlays) { overlays_ = overlays; }
  bool Ready() const override { return pictures_.Ready(); }
  const std::uint8_t* Draw(std::int64_t part, std::int64_t whole, std::int32_t mouse_x) override;
  bool Turned(std::int32_t mouse_x) const override { return pictures_.Turned(mouse_x); }

 private:
  InBetweens pictures_;
  Overlays* overlays_ = nullptr;
};

}  // namespace dk
