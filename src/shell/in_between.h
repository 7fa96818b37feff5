// --smooth: pictures between two passes, for a display that shows more
// pictures a second than the game makes. At every pass's flip it keeps what
// the view reads of the state the pass drew; an in-between picture is drawn
// by the view from a state between the last two of those, into a frame of its
// own. It reads the world and changes nothing in it, and makes no platform
// call: the trace and a demo cannot tell a run with in-betweens from one
// without them.
#pragma once

#include <memory>
#include <string_view>

#include "base/real.h"
#include "shell/game.h"
#include "world/world.h"

namespace dk {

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
  // fireballs' positions and the heading in between, the heading turned on by
  // `turn` radians the game has not yet taken. The overhead map is drawn at
  // that position and heading; the flash and the HUD as the last pass left
  // them. At fraction 1 with no turn it is the last pass's picture.
  const Frame& Draw(Real fraction, Real turn = Real{});

  // The state the last Draw drew from.
  const GameState& Between() const { return *between_; }

 private:
  const World& world_;
  Session& session_;
  std::unique_ptr<GameState> before_, last_, between_;
  std::unique_ptr<Frame> frame_;
  int kept_ = 0;  // passes kept since play began, up to 2
};

// The part of the state the view and the HUD read, copied from one state to
// another: the player, the tables, the map and flash flags and the HUD's figures.
void CopyViewedState(const GameState& from, GameState& to);

// a + (b - a) x t, exactly a at t = 0 and exactly b at t = 1.
Real Lerp(Real a, Real b, Real t);
// The heading from a turned by t of the shorter way to b, in 0..2pi.
Real LerpAngle(Real a, Real b, Real t);

}  // namespace dk
