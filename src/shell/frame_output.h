// Writes down what the game shows: every frame's picture as an indexed PNG,
// the world at every frame as a JSON line, and ends the run after a number
// of frames. It wraps any platform and passes every call through.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/output_file.h"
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
  // Throws LoadError when the folder cannot be made, OutputError when the
  // trace file cannot. The trace is written beside its target ("-": to
  // standard output) and takes the target's place in Finish; without
  // Finish the target is left as it was. A picture or a trace line that
  // cannot be written throws OutputError.
  FrameOutput(Platform& inner, const World& world, const Session& session, FrameOutputOptions options);

  // The run is over: the trace takes its place.
  void Finish();

  // Called with the error number when a picture or a trace line cannot be
  // written, inside the call that showed it and before the OutputError
  // leaves: the recording can be cut short at that call.
  void SetOnWriteFailure(std::function<void(int)> on_failure) { on_write_failure_ = std::move(on_failure); }

  std::int32_t TickCount() override;
  void SetDacColours(const DacColours& colours) override;
  void ShowScreen(const std::uint8_t* pixels) override;

  std::int64_t Frames() const { return frames_; }

  // With a frames folder: the index-th (from 1) of the in-between pictures
  // that lead into the picture of frame Frames(), as DIR/frame-NNNNNN-K.png
  // beside it. It is no frame: neither counted nor traced.
  void DumpInBetween(const std::uint8_t* pixels, int index);

 private:
  const World& world_;
  const Session& session_;
  FrameOutputOptions options_;
  std::unique_ptr<OutputFile> trace_;
  std::function<void(int)> on_write_failure_;
  DacColours palette_{};
  std::int64_t frames_ = 0;
  std::int32_t last_tick_ = 0;
};

// One trace line (without the newline) for frame `frame` (the trace calls it "Flip").
std::string TraceLine(const World& world, const char* screen, std::int64_t frame, std::int32_t tick);

// A real as the trace writes it: 21 significant digits, enough to read back exactly.
std::string FormatReal(Real value);

}  // namespace dk
