// The PC the game was written for, as the window and the page emulate it
// alike: the BIOS keyboard buffer and its words, the keyboard's own repeat,
// the BIOS timer, the mouse driver, and the waits between polls. A host (an
// SDL window, a browser page) derives from it, tells it what happens (keys
// down and up by position, mouse motion and buttons, the focus) and gives it
// time, a way to wait, and a screen; the game's calls are answered here.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <vector>

#include "platform/key_buffer.h"
#include "platform/pace.h"
#include "platform/pc/bios_clock.h"
#include "platform/pc/bios_keys.h"
#include "platform/pc/key_bindings.h"
#include "platform/pc/typematic.h"
#include "platform/pc/virtual_mouse.h"
#include "platform/platform.h"

namespace dk {

struct PcSettings {
  double MouseSensitivity = 1.0;  // mouse units per pixel of motion
  int PassesPerSecond = 0;        // the frame pace (platform/pace.h); 0: none
  // Where the BIOS count starts: the local time of day, in milliseconds.
  std::int64_t StartTimeOfDayMs = 0;
  // Keys act by the character the desktop's layout gives them (keys =
  // layout), not by where they sit (the default).
  bool KeysByLayout = false;
  // The PC keyboard's own repeat for every held key (keyboard = pc), not
  // the steady walking keys (the default).
  bool PcRepeat = false;
  KeyBindings Bindings;
  // A game controller's right stick: mouse units a pass at full deflection
  // are kPadTurnUnits times this; inverted, it turns the other way.
  double PadSensitivity = 1.0;
  bool PadInvert = false;
  // Deflections below this share of the full one count as none.
  double PadDeadZone = 0.25;
};

// The PC's settings out of a host's options (the window's, the page's),
// which name them alike; the BIOS count starts at the local time of day now.
template <class HostOptions>
PcSettings PcSettingsOf(const HostOptions& options) {
  PcSettings settings;
  settings.MouseSensitivity = options.MouseSensitivity;
  settings.PassesPerSecond = options.PassesPerSecond;
  settings.StartTimeOfDayMs = LocalTimeOfDayMs(std::chrono::system_clock::now());
  settings.KeysByLayout = options.KeysByLayout;
  settings.PcRepeat = options.PcRepeat;
  settings.Bindings = options.Bindings;
  return settings;
}

// A game controller's parts, as SDL's game controller API and the browser's
// standard gamepad name them.
enum class PadButton : std::uint8_t {
  South, East, West, North, Back, Start, Up, Down, Left, Right, LeftShoulder, RightShoulder,
  LeftTrigger, RightTrigger, Other,
};
enum class PadAxis : std::uint8_t { LeftX, LeftY, RightX };

class EmulatedPc : public Platform {
 public:
  // The BIOS buffer held 15 keystrokes; here a key without a character
  // takes two of the 16 places.
  static constexpr std::size_t kKeyBufferSize = 16;
  // The title screen asks for a key in a tight loop. After this many empty
  // polls in a row without a picture or a wait in between, each further
  // poll first waits kNapMs (less when a key repeat falls due sooner), so
  // waiting costs next to no processor time and a key still counts within a
  // few milliseconds. A page's events come in only while it waits.
  static constexpr int kPollsBeforeNap = 8;
  static constexpr std::int64_t kNapUs = 4000;

  explicit EmulatedPc(const PcSettings& settings);

  // The game's calls.
  std::int32_t TickCount() final;
  void DelayMs(std::int32_t ms) final;
  bool KeyAvailable() final;
  std::uint8_t ReadKeyChar() final;
  std::int32_t ReadMouseButtons() final;
  std::int32_t ReadMouseX() final;
  void SetMousePosition(std::int32_t x, std::int32_t y) final;
  void SetMouseHorizontalRange(std::int32_t min, std::int32_t max) final;
  void SetMouseVerticalRange(std::int32_t min, std::int32_t max) final;
  void SetVideoMode(std::int32_t mode) final;
  void ShowScreen(const std::uint8_t* pixels) final;
  // SetDacColours is the host's alone.

  // What the host tells the PC. `position` names the physical key (the
  // host's own number for it), so that its release ends its repeat.
  void KeyDown(int position, const KeyPress& press);
  void KeyUp(int position);
  // The mouse moved `dx` pixels while captured.
  void MouseMotion(std::int32_t dx);
  // The mouse driver's horizontal position now, as the game would read it:
  // the motion since the game last put the mouse back is in it, taken or
  // not (--smooth turns the pictures between passes by what is not).
  std::int32_t MouseXNow() const { return mouse_.X(); }
  // The same `part`/`whole` of the way through a pass's wait, with that
  // share of the turn a game controller's stick gives at its end: the
  // pictures between passes turn with the stick as smoothly as with the
  // mouse.
  std::int32_t MouseXAt(std::int64_t part, std::int64_t whole) const;
  // The buttons held now: bit 0 left, bit 1 right, bit 2 middle.
  void MouseButtons(std::int32_t held);
  // The mouse is the game's (a captured pointer) or not; the buttons held
  // when it becomes the game's do not count until they are released, so
  // the click that gave the focus does not walk.
  void CaptureMouse(bool captured);
  // The keyboard and the mouse went elsewhere (the focus was lost): their
  // releases will not come here, so nothing is held any more.
  void ReleaseEverything();
  // Pauses the game (the focus was lost, a pause key or button): the call
  // it is in does not return until the pause ends, and its clock stands
  // still meanwhile. A pause key, a pad's start button or a click ends it;
  // a signal to end the run or the window closing end the run.
  void Pause();
  void Resume() { paused_ = false; }
  bool Paused() const { return paused_; }

  // A game controller, by the host's number for it. The first pad to press
  // a button or move a stick plays; the others are not heard until it is
  // pulled out, which releases all it held. Deflections run from -32767
  // (left, up) to 32767 (right, down).
  void PadDown(int pad, PadButton button);
  void PadUp(int pad, PadButton button);
  void PadMoved(int pad, PadAxis axis, std::int32_t deflection);
  void PadRemoved(int pad);
  // Makes the pad that plays rumble for `ms` (a hurt), where it can; the
  // shell calls this, never the game.
  void Rumble(std::int32_t ms) {
    if (pad_ >= 0) HostRumble(pad_, ms);
  }
  // Mouse units a pass at full deflection of the right stick.
  static constexpr std::int64_t kPadTurnUnits = 40;

 protected:
  // The host's part. Microseconds on a monotonic clock since the host began.
  virtual std::int64_t HostNowUs() = 0;
  // Gives the host about `us` microseconds (a sleep, a yield to the
  // browser); its events may come in meanwhile.
  virtual void HostWait(std::int64_t us) = 0;
  // Hands the PC the host's events that are waiting now.
  virtual void HostPump() = 0;
  virtual void HostSetVideoMode(std::int32_t mode) = 0;
  virtual void HostShowScreen(const std::uint8_t* pixels) = 0;
  // Shows "PAUSED" over the picture, or the picture alone again.
  virtual void HostShowPaused(bool paused) = 0;
  // Rumbles the host's pad `pad` for `ms`, if it has one that can.
  virtual void HostRumble(int pad, std::int32_t ms) {
    (void)pad;
    (void)ms;
  }

 private:
  // Microseconds of the PC's own clock, which stands still in a pause.
  std::int64_t Now() { return HostNowUs() - paused_us_; }
  // The host's events, then the keyboard's repeats now due; holds the
  // call there while the game is paused.
  void Pump();
  void HoldWhilePaused();
  // A key or button bound to an action went down or up.
  void ActionDown(int position, Action action);
  void Give(int position, BiosKey word, bool steady);
  void Up(int position);
  // The next held steady key's character, at the end of a pass wait.
  void Steady();
  // The pad's state turned into what it holds: walking buttons, steady keys.
  bool PadHeard(int pad);
  void PadChanged();
  void PadTurn();
  // The stick's turn so far in 1/65536 units, with this pass's.
  std::int64_t PadTurnCarry() const;
  void ReleasePad();
  // A wait between polls of an empty buffer.
  void Nap();
  // The wait of a pass (and every other wait the game makes): with a pace,
  // a pass delay lasts to the pass's deadline.
  void PassWait(std::int32_t ms);

  struct Held {
    int Position;
    BiosKey Word;
    bool Steady;
  };

  BiosClock clock_;
  KeyBindings controls_;
  bool by_layout_;
  bool steady_;
  std::vector<Held> held_;  // in the order pressed
  std::size_t turn_ = 0;    // the steady key whose turn is next
  bool paused_ = false;
  std::int64_t paused_us_ = 0;  // all the time spent paused
  FramePace pace_;
  KeyBuffer keys_;
  Typematic typematic_;
  VirtualMouse mouse_;
  int idle_polls_ = 0;
  bool graphics_ = false;  // a picture is shown: keys can come
  bool captured_ = false;
  std::int32_t buttons_ = 0;
  std::int32_t ignored_buttons_ = 0;
  std::int32_t bound_buttons_ = 0;  // of buttons_, those held down as keys of an action

  int pad_ = -1;               // the pad that plays
  std::uint32_t pad_buttons_ = 0;  // bit per PadButton
  std::array<std::int32_t, 3> pad_axes_{};
  std::int32_t pad_walk_ = 0;  // the mouse buttons the pad holds
  std::uint32_t pad_keys_ = 0;  // the steady keys it holds: bit 0 strafe left, 1 strafe right, 2 cast
  bool pad_combo_ = false;      // back and start went down together: Esc, not the map or a pause
  std::int64_t pad_turn_carry_ = 0;
  std::int64_t pad_turn_step_;  // 1/65536 units a pass at full deflection, signed
  std::int32_t pad_dead_zone_;
};

}  // namespace dk
