#include "shell/in_between.h"

#include "gfx/hud.h"
#include "shell/overlays.h"
#include "view/backdrop.h"
#include "view/overhead_map.h"
#include "view/render_view.h"
#include "view/sprite_list.h"

namespace dk {

namespace {

// The phase whose start sees the state the pass's picture was drawn from,
// complete: nothing moves between the drawing and the flip.
constexpr std::string_view kPictureDrawn = "Flipping";

// A thing that moved at least this far in one pass was placed anew (a
// monster back from the dead), not walking: it is shown where it is now.
constexpr Real kLeapSquared = 1.0_r;

bool Walked(Real x0, Real y0, Real x1, Real y1) {
  const Real dx = x1 - x0;
  const Real dy = y1 - y0;
  return dx * dx + dy * dy < kLeapSquared;
}

}  // namespace

Real Lerp(Real a, Real b, Real t) {
  if (t >= 1.0_r) return b;
  return a + (b - a) * t;
}

void CopyViewedState(const GameState& from, GameState& to) {
  to.PlayerX = from.PlayerX;
  to.PlayerY = from.PlayerY;
  to.PlayerAngle = from.PlayerAngle;
  to.Health = from.Health;
  to.Ammo = from.Ammo;
  to.BottlesLeft = from.BottlesLeft;
  to.MapVisible = from.MapVisible;
  to.FlashShown = from.FlashShown;
  to.FpsValue = from.FpsValue;
  to.Monsters = from.Monsters;
  to.Items = from.Items;
  to.Bottles = from.Bottles;
  to.Fireballs = from.Fireballs;
}

InBetweens::InBetweens(const World& world, Session& session)
    : world_(world),
      session_(session),
      before_(std::make_unique<GameState>()),
      last_(std::make_unique<GameState>()),
      between_(std::make_unique<GameState>()),
      frame_(std::make_unique<Frame>()) {
  Observe(session_, *this);
}

InBetweens::~InBetweens() { StopObserving(session_, *this); }

void InBetweens::AtPhase(std::string_view phase) {
  if (phase != kPictureDrawn) return;
  std::swap(before_, last_);
  CopyViewedState(world_, *last_);
  if (kept_ < 2) ++kept_;
}

bool InBetweens::Ready() const { return session_.Current == Screen::Play && kept_ == 2; }

bool InBetweens::Turned(std::int32_t mouse_x) const {
  return TurnedByMouse(last_->PlayerAngle, mouse_x) != before_->PlayerAngle;
}

const Frame& InBetweens::Draw(Real fraction, std::int32_t mouse_x) {
  const GameState& a = *before_;
  const GameState& b = *last_;
  GameState& s = *between_;
  CopyViewedState(b, s);
  s.PlayerX = Lerp(a.PlayerX, b.PlayerX, fraction);
  s.PlayerY = Lerp(a.PlayerY, b.PlayerY, fraction);
  s.PlayerAngle = TurnedByMouse(b.PlayerAngle, mouse_x);
  for (std::int32_t i = 1; i <= kMonsterCount; ++i) {
    const Monster& m0 = a.Monsters[i];
    const Monster& m1 = b.Monsters[i];
    if (m0.Health <= 0 || m1.Health <= 0 || !Walked(m0.X, m0.Y, m1.X, m1.Y)) continue;
    s.Monsters[i].X = Lerp(m0.X, m1.X, fraction);
    s.Monsters[i].Y = Lerp(m0.Y, m1.Y, fraction);
  }
  for (std::int32_t i = 1; i <= kFireballCount; ++i) {
    const Fireball& f0 = a.Fireballs[i];
    const Fireball& f1 = b.Fireballs[i];
    if (!f0.Active || !f1.Active || !Walked(f0.X, f0.Y, f1.X, f1.Y)) continue;
    s.Fireballs[i].X = Lerp(f0.X, f1.X, fraction);
    s.Fireballs[i].Y = Lerp(f0.Y, f1.Y, fraction);
  }
  // The phases of a pass's picture, from the state in between; the flash
  // and the HUD from the last pass's.
  Frame& f = *frame_;
  BuildSpriteList(s, f);
  DrawBackdrop(f);
  RenderView(s, world_, f);
  if (keep_stages_) before_flash_ = f.BackBuffer;
  DrawHurtFlash(b, f);
  if (keep_stages_) before_map_ = f.BackBuffer;
  if (b.MapVisible) DrawOverheadMap(s, world_, f);
  DrawFps(b, f);
  DrawHud(b, f);
  return f;
}

const std::uint8_t* PicturesForAHost::Draw(std::int64_t part, std::int64_t whole, std::int32_t mouse_x) {
  return ShownInBetween(pictures_, overlays_, Real(part) / Real(whole), mouse_x);
}

}  // namespace dk
