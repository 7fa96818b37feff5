// What a player may switch on over the game's pictures: markers on the
// overhead map, its dark backdrop and its north-up form (--map-markers,
// --map-backdrop, --map-north-up), the outlined HUD (--hud outlined) and the
// reduced hurt flash (--flash reduced). Each is composed in a copy of the
// picture on its way to the screen, in one order on every picture shown,
// the in-between pictures of --smooth too: the game's picture, the map's
// overlays, the HUD's outline, then the reduced flash. The world, its back
// buffer and every platform call stay as they are, so a trace and a demo do
// not tell a run with them from one without.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "base/real.h"
#include "platform/platform.h"
#include "shell/game.h"
#include "shell/in_between.h"
#include "shell/reduced_flash.h"
#include "world/palette.h"
#include "world/world.h"

namespace dk {

struct OverlayOptions {
  bool MapMarkers = false;    // the items, the bottles and the monsters near the player on the map
  bool MapBackdrop = false;   // a solid dark background behind the map
  bool MapNorthUp = false;    // the whole maze standing still, its first line at the top
  bool HudOutlined = false;   // a dark edge around the HUD's figures and labels
  bool ReducedFlash = false;  // the red hurt flash at most once in kReducedFlashTicks ticks

  bool ChangeTheMap() const { return MapMarkers || MapBackdrop || MapNorthUp; }
  bool Any() const { return ChangeTheMap() || HudOutlined || ReducedFlash; }
};

// The colour of the map's backdrop.
inline constexpr std::uint8_t kMapBackdropColour = kBlack;

// A picture of play at three moments of its drawing: the view before the
// hurt flash, the picture before the overhead map, and the finished one.
struct PictureStages {
  const std::uint8_t* BeforeFlash = nullptr;
  const std::uint8_t* BeforeMap = nullptr;
  const std::uint8_t* Finished = nullptr;
};

class Overlays : public PlatformWrapper, public PhaseObserver {
 public:
  // Keeps the stages of `world`'s pictures as one of the session's phase
  // observers.
  Overlays(Platform& inner, const World& world, Session& session, OverlayOptions options);
  // Leaves the session's observers.
  ~Overlays() override;
  Overlays(const Overlays&) = delete;
  Overlays& operator=(const Overlays&) = delete;

  // The tick of a picture is the last one the game read before showing it.
  std::int32_t TickCount() override;
  // A picture of play passes on composed; every other one as it is.
  void ShowScreen(const std::uint8_t* pixels) override;
  void AtPhase(std::string_view phase) override;

  // The in-between picture `pictures` draws at `fraction` (InBetweens::Draw),
  // composed as the passes' pictures are. It shows the hurt flash only where
  // the picture of the pass it leads into was shown with it: an in-between
  // never brings back a flash that the reduced flash held back.
  const std::uint8_t* InBetween(InBetweens& pictures, Real fraction, std::int32_t mouse_x = kMouseCentre);

  // The picture of `stages`, drawn from `state`, with the overlays; without
  // the hurt flash where `hold_back_flash`. Valid until the next call.
  const std::uint8_t* Compose(const PictureStages& stages, const GameState& state, bool hold_back_flash);

  // Pictures the game flashed that were shown without the flash.
  std::int64_t HeldBack() const { return held_back_; }

 private:
  const World& world_;
  Session& session_;
  OverlayOptions options_;
  std::array<std::uint8_t, kScreenBytes> before_flash_{};
  std::array<std::uint8_t, kScreenBytes> before_map_{};
  std::unique_ptr<Frame> picture_, mask_;
  bool in_play_ = false;         // the phases of a pass of play ran since the last picture
  FlashLimit limit_;
  bool last_held_back_ = false;  // the last picture of play was shown without its flash
  std::int32_t tick_ = 0;
  std::int64_t held_back_ = 0;
};

// The in-between picture at `fraction` as the screen shows it: through
// `overlays` where there are any, else as `pictures` draws it.
const std::uint8_t* ShownInBetween(InBetweens& pictures, Overlays* overlays, Real fraction,
                                   std::int32_t mouse_x = kMouseCentre);

}  // namespace dk
