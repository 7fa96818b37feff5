// A small stand-in for the game in the demo tests: it makes the calls the
// game makes, in the game's patterns (the title screen's busy polling, the
// frame loop, the credits' wait, the end in text mode), and logs every answer
// it took. Variants make it leave the recorded path at a chosen picture.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/headless/headless_platform.h"
#include "platform/platform.h"

namespace dk::testing {

struct FakeGame {
  enum class Variant { Same, ExtraTick, OtherDelay, OtherMouseRequest, EndsEarly, ExtraCallAtEnd };

  int Frames = 40;
  Variant Kind = Variant::Same;
  int At = 0;                          // the picture after which a variant leaves the path
  std::function<void()> AfterTitle;    // e.g. to let time pass on the title screen
  std::vector<std::int64_t> Answers;   // every answer, in order
  std::uint8_t Picture[64000] = {};

  // Ends like the game: a PlatformQuit ends the run through text mode.
  void Run(Platform& p) {
    try {
      Body(p);
    } catch (const PlatformQuit&) {
      try {
        p.SetVideoMode(kVideoModeText);
      } catch (const PlatformQuit&) {
      }
    }
  }

 private:
  void Show(Platform& p, int shade) {
    Picture[0] = static_cast<std::uint8_t>(shade);
    p.ShowScreen(Picture);
  }

  void Body(Platform& p) {
    Answers.push_back(p.TickCount());
    p.SetVideoMode(kVideoModeGraphics);
    DacColours palette{};
    for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<std::uint8_t>(i % 64);
    p.SetDacColours(palette);
    Show(p, 1);
    while (!p.KeyAvailable()) {
    }
    Answers.push_back(p.ReadKeyChar());
    if (AfterTitle) AfterTitle();
    p.SetMouseHorizontalRange(0, 1000);
    p.SetMouseVerticalRange(0, 0);
    p.SetMousePosition(500, 0);
    for (int frame = 1; frame <= Frames; ++frame) {
      const bool leave = frame == At + 1;
      Answers.push_back(p.TickCount());
      if (leave && Kind == Variant::ExtraTick) Answers.push_back(p.TickCount());
      Show(p, frame);
      p.DelayMs(leave && Kind == Variant::OtherDelay ? 4 : 5);
      Answers.push_back(p.ReadMouseX());
      p.SetMousePosition(leave && Kind == Variant::OtherMouseRequest ? 501 : 500, 0);
      Answers.push_back(p.ReadMouseButtons());
      if (p.KeyAvailable()) {
        const std::uint8_t c = p.ReadKeyChar();
        Answers.push_back(c);
        if (c == 27) break;
      }
      if (Kind == Variant::EndsEarly && frame == At) break;
    }
    const std::int32_t start = p.TickCount();
    while (p.TickCount() - start < 150 && !p.KeyAvailable()) p.DelayMs(1);
    p.SetVideoMode(kVideoModeText);
    if (Kind == Variant::ExtraCallAtEnd) Answers.push_back(p.ReadMouseButtons());
  }
};

// Ends the run from ShowScreen once `limit` frames are shown, as the frame
// limit of the shell does.
class FrameLimit : public HeadlessPlatform {
 public:
  FrameLimit(std::vector<ScriptEvent> script, std::int64_t limit)
      : HeadlessPlatform(std::move(script)), limit_(limit) {}
  void ShowScreen(const std::uint8_t* pixels) override {
    HeadlessPlatform::ShowScreen(pixels);
    if (Frames() >= limit_) throw PlatformQuit(0);
  }

 private:
  std::int64_t limit_;
};

}  // namespace dk::testing
