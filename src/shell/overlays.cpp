#include "shell/overlays.h"

#include <algorithm>

#include "gfx/hud.h"
#include "shell/reduced_flash.h"
#include "view/map_overlays.h"
#include "view/overhead_map.h"

namespace dk {

namespace {

// The phase whose start sees the picture before the overhead map: the view
// and the hurt flash.
constexpr std::string_view kMapPhase = "Mapping";

}  // namespace

Overlays::Overlays(Platform& inner, const World& world, Session& session, OverlayOptions options)
    : PlatformWrapper(inner),
      world_(world),
      session_(session),
      options_(options),
      picture_(std::make_unique<Frame>()),
      mask_(std::make_unique<Frame>()) {
  Observe(session_, *this);
}

Overlays::~Overlays() { StopObserving(session_, *this); }

void Overlays::AtPhase(std::string_view phase) {
  if (phase == kDamagePhase) {
    if (options_.ReducedFlash) before_flash_ = world_.BackBuffer;
    in_play_ = true;
  } else if (phase == kMapPhase && options_.ChangeTheMap() && world_.MapVisible) {
    // The map opens and closes only with the keys, after the flip: as it
    // stands here it stands when the picture is shown.
    before_map_ = world_.BackBuffer;
  }
}

std::int32_t Overlays::TickCount() {
  tick_ = Inner().TickCount();
  return tick_;
}

const std::uint8_t* Overlays::Compose(const PictureStages& stages, const GameState& state, bool hold_back_flash) {
  const bool map = state.MapVisible && options_.ChangeTheMap();
  if (!map && !options_.HudOutlined && !hold_back_flash) return stages.Finished;
  Frame& f = *picture_;
  auto& pixels = f.BackBuffer;
  const std::uint8_t* base = stages.Finished;
  if (map && options_.MapBackdrop) {
    pixels.fill(kMapBackdropColour);
  } else {
    // The north-up map replaces the game's; markers go over the game's.
    if (map && options_.MapNorthUp) base = stages.BeforeMap;
    std::copy(base, base + kScreenBytes, pixels.begin());
  }
  if (map) {
    if (options_.MapNorthUp) {
      DrawNorthUpMap(state, world_, f);
    } else if (options_.MapBackdrop) {
      DrawOverheadMap(state, world_, f);
    }
    if (options_.MapMarkers) DrawMapMarkers(state, options_.MapNorthUp, f);
    // The HUD above the map, as the game has it.
    DrawFps(state, f);
    DrawHud(state, f);
  }
  if (options_.HudOutlined) DrawHudOutline(state, *mask_, f);
  if (hold_back_flash) RemoveHurtFlash(pixels.data(), stages.BeforeFlash, pixels.data());
  return pixels.data();
}

void Overlays::ShowScreen(const std::uint8_t* pixels) {
  // Only a picture of play has stages and can carry the flash; the end
  // sequence keeps the last frame's flag but paints no flash, no map and no
  // HUD.
  const bool play = in_play_;
  in_play_ = false;
  if (!play) {
    Inner().ShowScreen(pixels);
    return;
  }
  last_held_back_ = false;
  if (options_.ReducedFlash && world_.FlashShown && !limit_.MayShowRed(tick_)) {
    last_held_back_ = true;
    ++held_back_;
  }
  const PictureStages stages{before_flash_.data(), before_map_.data(), pixels};
  Inner().ShowScreen(Compose(stages, world_, last_held_back_));
}

const std::uint8_t* Overlays::InBetween(InBetweens& pictures, Real fraction, std::int32_t mouse_x) {
  pictures.KeepStages();
  const Frame& drawn = pictures.Draw(fraction, mouse_x);
  const GameState& state = pictures.Between();
  // The in-betweens lead into the last pass's picture and show its flash
  // as that picture was shown.
  const bool hold_back = last_held_back_ && state.FlashShown;
  const PictureStages stages{pictures.BeforeFlash().data(), pictures.BeforeMap().data(), drawn.BackBuffer.data()};
  return Compose(stages, state, hold_back);
}

const std::uint8_t* ShownInBetween(InBetweens& pictures, Overlays* overlays, Real fraction, std::int32_t mouse_x) {
  if (overlays != nullptr) return overlays->InBetween(pictures, fraction, mouse_x);
  return pictures.Draw(fraction, mouse_x).BackBuffer.data();
}

}  // namespace dk
