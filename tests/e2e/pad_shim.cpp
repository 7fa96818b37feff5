// A game controller for the window tests, with no device: preloaded into the
// game, it wraps SDL_InitSubSystem so that once the game starts SDL's game
// controllers a virtual standard pad (the vendor and product of a common
// one) is attached in the game's process, and SDL_PollEvent so that the
// pad's sticks and buttons follow the schedule in DROSKELM_TEST_PAD:
// "SECONDS:aN:VALUE" sets axis N, "SECONDS:bN:1" presses button N (0
// releases it), "SECONDS:x0:0" pulls the pad out, comma-separated, the
// seconds counted from the attachment.
// Nothing else of the test is in the game.
#include <SDL.h>
#include <dlfcn.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Step {
  double At;
  char Kind;
  int Which;
  int Value;
};

SDL_Joystick* g_pad = nullptr;
SDL_JoystickID g_pad_id = -1;
Uint64 g_attached_at = 0;
std::vector<Step> g_steps;
std::size_t g_next = 0;

std::vector<Step> ReadSchedule() {
  std::vector<Step> steps;
  const char* text = std::getenv("DROSKELM_TEST_PAD");
  if (text == nullptr) return steps;
  std::stringstream in(text);
  std::string item;
  while (std::getline(in, item, ',')) {
    Step s{};
    char kind = 0;
    char colon1 = 0, colon2 = 0;
    std::stringstream one(item);
    if (one >> s.At >> colon1 >> kind >> s.Which >> colon2 >> s.Value) {
      s.Kind = kind;
      steps.push_back(s);
    }
  }
  return steps;
}

void Attach() {
  SDL_VirtualJoystickDesc desc;
  SDL_zero(desc);
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  desc.vendor_id = 0x045e;   // a common pad's maker
  desc.product_id = 0x028e;  // and model
  desc.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
  desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
  desc.name = "droskelm test pad";
  const int index = SDL_JoystickAttachVirtualEx(&desc);
  if (index < 0) return;
  g_pad = SDL_JoystickOpen(index);
  g_pad_id = SDL_JoystickInstanceID(g_pad);
  g_attached_at = SDL_GetTicks64();
  g_steps = ReadSchedule();
}

void Drive() {
  if (g_pad == nullptr) return;
  const double now = static_cast<double>(SDL_GetTicks64() - g_attached_at) / 1000.0;
  while (g_next < g_steps.size() && g_steps[g_next].At <= now) {
    const Step& s = g_steps[g_next++];
    if (s.Kind == 'a') {
      SDL_JoystickSetVirtualAxis(g_pad, s.Which, static_cast<Sint16>(s.Value));
    } else if (s.Kind == 'b') {
      SDL_JoystickSetVirtualButton(g_pad, s.Which, static_cast<Uint8>(s.Value));
    } else if (s.Kind == 'x') {
      // Pulled out with the stick still held.
      for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (SDL_JoystickGetDeviceInstanceID(i) == g_pad_id) {
          SDL_JoystickClose(g_pad);
          g_pad = nullptr;
          SDL_JoystickDetachVirtual(i);
          return;
        }
      }
    }
  }
}

}  // namespace

extern "C" int SDL_InitSubSystem(Uint32 flags) {
  using Init = int (*)(Uint32);
  static const auto real = reinterpret_cast<Init>(dlsym(RTLD_NEXT, "SDL_InitSubSystem"));
  const int result = real(flags);
  if (result == 0 && (flags & SDL_INIT_GAMECONTROLLER) != 0 && g_pad == nullptr) Attach();
  return result;
}

extern "C" int SDL_PollEvent(SDL_Event* event) {
  using Poll = int (*)(SDL_Event*);
  static const auto real = reinterpret_cast<Poll>(dlsym(RTLD_NEXT, "SDL_PollEvent"));
  Drive();
  return real(event);
}
