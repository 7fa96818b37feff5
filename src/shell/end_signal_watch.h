// Ends the run at the first platform call after a signal to end was caught
// (base/end_signals.h), by throwing PlatformInterrupted from there. The
// outermost of the wrappers, so that the recorder and the frame output see a
// run that simply stopped after its last call.
#pragma once

#include <functional>
#include <utility>

#include "base/end_signals.h"
#include "platform/platform.h"

namespace dk {

class EndSignalWatch : public PlatformWrapper {
 public:
  using PlatformWrapper::PlatformWrapper;

  // Called with the signal at the call where the run ends, before anything
  // else happens: the world and the recording are as the game left them.
  void SetOnEnd(std::function<void(int)> on_end) { on_end_ = std::move(on_end); }

  std::int32_t TickCount() override {
    Check();
    return PlatformWrapper::TickCount();
  }
  void DelayMs(std::int32_t ms) override {
    Check();
    PlatformWrapper::DelayMs(ms);
  }
  bool KeyAvailable() override {
    Check();
    return PlatformWrapper::KeyAvailable();
  }
  std::uint8_t ReadKeyChar() override {
    Check();
    return PlatformWrapper::ReadKeyChar();
  }
  std::int32_t ReadMouseButtons() override {
    Check();
    return PlatformWrapper::ReadMouseButtons();
  }
  std::int32_t ReadMouseX() override {
    Check();
    return PlatformWrapper::ReadMouseX();
  }
  void SetMousePosition(std::int32_t x, std::int32_t y) override {
    Check();
    PlatformWrapper::SetMousePosition(x, y);
  }
  void SetMouseHorizontalRange(std::int32_t min, std::int32_t max) override {
    Check();
    PlatformWrapper::SetMouseHorizontalRange(min, max);
  }
  void SetMouseVerticalRange(std::int32_t min, std::int32_t max) override {
    Check();
    PlatformWrapper::SetMouseVerticalRange(min, max);
  }
  void SetVideoMode(std::int32_t mode) override {
    Check();
    PlatformWrapper::SetVideoMode(mode);
  }
  void SetDacColours(const DacColours& colours) override {
    Check();
    PlatformWrapper::SetDacColours(colours);
  }
  void ShowScreen(const std::uint8_t* pixels) override {
    Check();
    PlatformWrapper::ShowScreen(pixels);
  }

 private:
  void Check() {
    if (const int signal = TakeEndSignal()) {
      if (on_end_) on_end_(signal);
      throw PlatformInterrupted(signal);
    }
  }

  std::function<void(int)> on_end_;
};

}  // namespace dk
