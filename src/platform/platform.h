// The one door between the game and the machine. Everything the game takes
// from its timer, keyboard buffer, mouse driver and VGA card passes through
// here; the game never sees SDL, a file of input events or a demo.
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace dk {

inline constexpr std::int32_t kVideoModeGraphics = 0x13;  // 320 x 200, 256 colours
inline constexpr std::int32_t kVideoModeText = 0x03;      // 80 x 25 text

// The graphics screen: one byte, a palette index, per pixel, rows top to bottom.
inline constexpr std::int32_t kScreenWidth = 320;
inline constexpr std::int32_t kScreenHeight = 200;
inline constexpr std::int32_t kScreenBytes = kScreenWidth * kScreenHeight;

// The delay the game makes once in every pass of its frame loop and of its end
// sequence, and nowhere else. A paced platform stretches exactly this delay to
// the end of the pass (platform/pace.h).
inline constexpr std::int32_t kPassDelayMs = 5;

using DacColours = std::array<std::uint8_t, 256 * 3>;  // red, green, blue of each entry, 0..63

// The 8-bit colour of a 6-bit component, exactly: 0 stays 0, 63 becomes 255.
inline std::uint8_t Expand6To8(std::uint8_t v) { return static_cast<std::uint8_t>((v << 2) | (v >> 4)); }

// Ticks from `then` to `now`, right across the wrap of the 32-bit count.
inline std::int32_t TicksSince(std::int32_t now, std::int32_t then) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(now) - static_cast<std::uint32_t>(then));
}

// The game's three parts of the machine. A Platform plays all three; a game
// operation takes only the part it uses (CastFireball the Timer, MouseTurn the
// Controls, FlipBackBuffer the Display), and a test stands in for just that.
// Only the shell holds the whole Platform and hands out its parts.

// The timer.
class Timer {
 public:
  // Timer ticks at 1193182 / 65536 Hz. The window's count starts at the local time of day, as
  // the BIOS count did, the headless one at 0; neither returns to 0 at midnight. Callers take
  // signed 32-bit differences.
  virtual std::int32_t TickCount() = 0;
  // Returns after about ms milliseconds.
  virtual void DelayMs(std::int32_t ms) = 0;

 protected:
  ~Timer() = default;
};

// The keyboard buffer and the mouse driver.
class Controls {
 public:
  // True while a character waits in the keyboard buffer; consumes nothing.
  virtual bool KeyAvailable() = 0;
  // The next character. A key without a character gives 0 and then its scan code.
  // Callers call it only after KeyAvailable reported a character.
  virtual std::uint8_t ReadKeyChar() = 0;

  // Buttons held now: bit 0 left, bit 1 right, bit 2 middle.
  virtual std::int32_t ReadMouseButtons() = 0;
  // Horizontal position, within the range last set.
  virtual std::int32_t ReadMouseX() = 0;
  virtual void SetMousePosition(std::int32_t x, std::int32_t y) = 0;
  virtual void SetMouseHorizontalRange(std::int32_t min, std::int32_t max) = 0;
  virtual void SetMouseVerticalRange(std::int32_t min, std::int32_t max) = 0;

 protected:
  ~Controls() = default;
};

// The VGA card.
class Display {
 public:
  // kVideoModeGraphics or kVideoModeText.
  virtual void SetVideoMode(std::int32_t mode) = 0;
  // Programs the 256 palette entries, 6-bit components.
  virtual void SetDacColours(const DacColours& colours) = 0;
  // Copies kScreenBytes palette indices, rows top to bottom, to the screen.
  virtual void ShowScreen(const std::uint8_t* pixels) = 0;

 protected:
  ~Display() = default;
};

// The whole machine: every call the game makes, in its three parts.
class Platform : public Timer, public Controls, public Display {
 public:
  virtual ~Platform() = default;
};

// A platform that passes every call to another one: the base of the
// wrappers that only watch (frame dumps and traces, frame timing) and override
// just the calls they watch.
class PlatformWrapper : public Platform {
 public:
  explicit PlatformWrapper(Platform& inner) : inner_(inner) {}

  std::int32_t TickCount() override { return inner_.TickCount(); }
  void DelayMs(std::int32_t ms) override { inner_.DelayMs(ms); }
  bool KeyAvailable() override { return inner_.KeyAvailable(); }
  std::uint8_t ReadKeyChar() override { return inner_.ReadKeyChar(); }
  std::int32_t ReadMouseButtons() override { return inner_.ReadMouseButtons(); }
  std::int32_t ReadMouseX() override { return inner_.ReadMouseX(); }
  void SetMousePosition(std::int32_t x, std::int32_t y) override { inner_.SetMousePosition(x, y); }
  void SetMouseHorizontalRange(std::int32_t min, std::int32_t max) override {
    inner_.SetMouseHorizontalRange(min, max);
  }
  void SetMouseVerticalRange(std::int32_t min, std::int32_t max) override { inner_.SetMouseVerticalRange(min, max); }
  void SetVideoMode(std::int32_t mode) override { inner_.SetVideoMode(mode); }
  void SetDacColours(const DacColours& colours) override { inner_.SetDacColours(colours); }
  void ShowScreen(const std::uint8_t* pixels) override { inner_.ShowScreen(pixels); }

 protected:
  Platform& Inner() { return inner_; }

 private:
  Platform& inner_;
};

// Thrown by a platform to end the run at once through the shell's shut-down:
// the window was closed, the headless frame limit was reached, a demo ended.
// The shell catches it, restores the display and leaves with `ExitCode`.
class PlatformQuit : public std::exception {
 public:
  explicit PlatformQuit(int exit_code = 0, std::string message = {})
      : exit_code_(exit_code), message_(std::move(message)) {}
  int ExitCode() const { return exit_code_; }
  const std::string& Message() const { return message_; }
  const char* what() const noexcept override { return message_.empty() ? "quit" : message_.c_str(); }

 private:
  int exit_code_;
  std::string message_;
};

// Thrown by the first platform call after the run was asked to end by a
// signal (SIGTERM, SIGINT, SIGHUP, SIGQUIT): the run ends through the shell's
// shut-down like any other quit, then with the status 128 + the signal's
// number, as a shell shows a process ended by it.
class PlatformInterrupted : public PlatformQuit {
 public:
  explicit PlatformInterrupted(int signal) : PlatformQuit(128 + signal), signal_(signal) {}
  int Signal() const { return signal_; }

 private:
  int signal_;
};

}  // namespace dk
