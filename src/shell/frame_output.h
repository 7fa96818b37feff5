// Writes down what the game shows: every frame's picture as an indexed PNG,
// the world at every frame as a JSON line, and ends the run after a number
// of frames. It wraps any platform and passes every call through.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/platform.h"
#include "shell/game.h"
#include "world/world.h"

namespace dk {

struct FrameOutputOptions {
  std::optional<std::filesystem::path> DumpFramesDir;
  std::optional<std::filesystem::path> TraceFile;
  std::int64_t MaxFrames = 0;  // 0: no limit
};

class FrameOutput : public PlatformWrapper {
 public:
  // Throws LoadError when the folder or the trace file cannot be made.
  FrameOutput(Platform& inner, const World& world, const Session& session, FrameOutputOptions options);

  std::int32_t TickCount() override;
  void SetDacColours(const DacColours& colours) override;
  void ShowScreen(const std::uint8_t* pixels) override;

  std::int64_t Frames() const { return frames_; }

 private:
  const World& world_;
  const Session& session_;
  FrameOutputOptions options_;
  std::ofstream trace_;
  DacColours palette_{};
  std::int64_t frames_ = 0;
  std::int32_t last_tick_ = 0;
};

// One trace line (without the newline) for frame `frame` (the trace calls it "Flip").
std::string TraceLine(const World& world, const char* screen, std::int64_t frame, std::int32_t tick);

// A real as the trace writes it: 21 significant digits, enough to read back exactly.
std::string FormatReal(Real value);

}  // namespace dk
