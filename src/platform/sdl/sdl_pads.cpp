// Game controllers through SDL's game controller API, handed to the
// emulated PC as its pad buttons and sticks.
#include <SDL.h>

#include <optional>

#include "platform/sdl/window_host.h"

namespace dk {

namespace {

// A trigger pressed further than this counts as a button held.
constexpr Sint16 kTriggerHeld = 16000;

std::optional<PadButton> ButtonOf(Uint8 button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A: return PadButton::South;
    case SDL_CONTROLLER_BUTTON_B: return PadButton::East;
    case SDL_CONTROLLER_BUTTON_X: return PadButton::West;
    case SDL_CONTROLLER_BUTTON_Y: return PadButton::North;
    case SDL_CONTROLLER_BUTTON_BACK: return PadButton::Back;
    case SDL_CONTROLLER_BUTTON_START: return PadButton::Start;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return PadButton::Up;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return PadButton::Down;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return PadButton::Left;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return PadButton::Right;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return PadButton::LeftShoulder;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return PadButton::RightShoulder;
    case SDL_CONTROLLER_BUTTON_GUIDE: return std::nullopt;  // the system's own button
    default: return PadButton::Other;
  }
}

}  // namespace

void WindowHost::StartPads() {
  if (pads_started_) return;
  pads_started_ = true;
  // Without controller support the game plays on without pads.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return;
  // The pads plugged in already come as events, like those plugged in later.
}

void WindowHost::HostRumble(int pad, std::int32_t ms) {
  const auto it = pads_.find(pad);
  // Both motors, the low one softer; a pad without them ignores it.
  if (it != pads_.end()) SDL_GameControllerRumble(it->second, 0x5000, 0xB000, static_cast<Uint32>(ms));
}

void WindowHost::ClosePads() {
  for (const auto& [id, pad] : pads_) SDL_GameControllerClose(pad);
  pads_.clear();
}

void WindowHost::OnPadEvent(const SDL_Event& ev) {
  switch (ev.type) {
    case SDL_CONTROLLERDEVICEADDED:
      if (SDL_GameController* pad = SDL_GameControllerOpen(ev.cdevice.which)) {
        const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
        if (pads_.count(id) == 0) {
          pads_[id] = pad;
        } else {
          SDL_GameControllerClose(pad);
        }
      }
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      if (const auto it = pads_.find(ev.cdevice.which); it != pads_.end()) {
        SDL_GameControllerClose(it->second);
        pads_.erase(it);
      }
      PadRemoved(ev.cdevice.which);
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      if (const auto button = ButtonOf(ev.cbutton.button)) {
        if (ev.type == SDL_CONTROLLERBUTTONDOWN) {
          PadDown(ev.cbutton.which, *button);
        } else {
          PadUp(ev.cbutton.which, *button);
        }
      }
      break;
    case SDL_CONTROLLERAXISMOTION: {
      const int pad = ev.caxis.which;
      const Sint16 v = ev.caxis.value;
      switch (ev.caxis.axis) {
        case SDL_CONTROLLER_AXIS_LEFTX: PadMoved(pad, PadAxis::LeftX, v); break;
        case SDL_CONTROLLER_AXIS_LEFTY: PadMoved(pad, PadAxis::LeftY, v); break;
        case SDL_CONTROLLER_AXIS_RIGHTX: PadMoved(pad, PadAxis::RightX, v); break;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: {
          const PadButton trigger = ev.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT ? PadButton::LeftTrigger
                                                                                     : PadButton::RightTrigger;
          if (v > kTriggerHeld) {
            PadDown(pad, trigger);
          } else {
            PadUp(pad, trigger);
          }
          break;
        }
        default: break;
      }
      break;
    }
    default: break;
  }
}

}  // namespace dk
