// The headless input script: parsed, then played into a headless platform
// for a few pictures, the way a --script run feeds the game.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/headless/headless_platform.h"
#include "platform/headless/script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<dk::ScriptEvent> events;
  try {
    events = dk::ParseScript(text, "fuzz");
  } catch (const dk::ScriptError&) {
    return 0;
  }
  std::int64_t last = 0;
  for (const auto& ev : events) {
    if (ev.Frame < last) std::abort();  // the parser promises file order
    last = ev.Frame;
    if (ev.Kind == dk::ScriptEvent::Type::Buttons && (ev.Value < 0 || ev.Value > 7)) std::abort();
  }
  dk::HeadlessPlatform platform(std::move(events));
  platform.SetMouseHorizontalRange(0, 1000);
  platform.SetMouseVerticalRange(0, 0);
  static const std::vector<std::uint8_t> picture(64000, 0);
  for (int frame = 0; frame < 32; ++frame) {
    platform.ShowScreen(picture.data());
    while (platform.KeyAvailable()) platform.ReadKeyChar();
    const std::int32_t x = platform.ReadMouseX();
    if (x < 0 || x > 1000) std::abort();
    platform.SetMousePosition(500, 0);
    platform.DelayMs(5);
  }
  return 0;
}
