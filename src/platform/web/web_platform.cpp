#include "platform/web/web_platform.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/pc/emulated_pc.h"
#include "platform/pc/paused_sign.h"
#include "platform/web/canvas_picture.h"
#include "platform/web/dom_keys.h"
#include "platform/web/dom_pads.h"

// The page's side of the Esc rule and of text mode.
// clang-format off
// True when Esc reaches the page even with the pointer locked: in fullscreen
// with the browser's Keyboard Lock on Esc (the page's fullscreen button asks
// for it).
EM_JS(int, dk_web_esc_reaches_page, (), {
  return (document.fullscreenElement && Module.dkKeyboardLocked) ? 1 : 0;
});
EM_JS(void, dk_web_text_mode, (), {
  if (Module.onTextMode) Module.onTextMode();
});
// Waits for the browser's next animation frame, the moment before it paints
// (1), or `ms` milliseconds if they end first (0): a hidden page has no
// animation frames.
EM_ASYNC_JS(int, dk_web_next_frame, (double ms), {
  return await new Promise((resolve) => {
    const timer = setTimeout(() => { cancelAnimationFrame(frame); resolve(0); }, ms);
    const frame = requestAnimationFrame(() => { clearTimeout(timer); resolve(1); });
  });
});
// clang-format on

namespace dk {

namespace {

// An Esc that comes this soon after the pointer was freed is the browser's
// own Esc that freed it.
constexpr double kEscAfterUnlockMs = 250;

// The page's request to end the run: set from the page's own event handler,
// between two of the game's waits, so it is a flag beside the platform, not
// a call on it.
bool g_stop_requested = false;

// The touch controls' keys, by number apart from every keyboard key's
// (KeyId is never negative).
constexpr int kTouchPosition = -0x3000;

class WebHost;
// The platform of the run going on, for the page's touch controls.
WebHost* g_host = nullptr;

void StopIfRequested() {
  if (g_stop_requested) {
    g_stop_requested = false;
    throw PlatformQuit(0);
  }
}

// The page as the emulated PC's host: the browser's clock, yields to the
// browser as its waits, the browser's events for the PC, the canvas.
class WebHost final : public EmulatedPc {
 public:
  explicit WebHost(const WebOptions& options)
      : EmulatedPc(PcSettingsOf(options)),
        picture_(options.Canvas),
        canvas_(options.Canvas),
        start_ms_(emscripten_get_now()),
        smooth_(options.Smooth ? options.Pictures : nullptr,
                options.PassesPerSecond > 0 ? 1'000'000 / options.PassesPerSecond : 0) {
    // The touch controls press the keys the player bound to their actions.
    for (int c = 0; c < kTouchControls; ++c) {
      touch_keys_[static_cast<std::size_t>(c)] = dk::TouchKey(c, options.Bindings, options.KeysByLayout);
    }
    Listen(true);
    g_host = this;
    EmscriptenPointerlockChangeEvent lock{};
    if (emscripten_get_pointerlock_status(&lock) == EMSCRIPTEN_RESULT_SUCCESS) locked_ = lock.isActive;
    CaptureMouse(locked_);
  }
  ~WebHost() override {
    if (g_host == this) g_host = nullptr;
    Listen(false);
    if (locked_) emscripten_exit_pointerlock();
  }
  WebHost(const WebHost&) = delete;
  WebHost& operator=(const WebHost&) = delete;

  void SetDacColours(const DacColours& colours) override {
    palette_ = colours;
    picture_.SetPalette(colours);
  }

  void TouchKey(int control, bool down) {
    if (control < 0 || control >= kTouchControls) return;
    const auto& key = touch_keys_[static_cast<std::size_t>(control)];
    if (!key) return;
    if (!down) {
      KeyUp(kTouchPosition - control);
    } else if (const auto press = DomKeyPress(*key)) {
      KeyDown(kTouchPosition - control, *press);
    }
  }

 private:
  // As in the window: the local time of day at start-up, then the
  // browser's monotonic clock.
  std::int64_t HostNowUs() override { return static_cast<std::int64_t>((emscripten_get_now() - start_ms_) * 1000); }

  // Yields to the browser, to the whole millisecond after `us` (the
  // browser wakes the game to the millisecond; a pace's schedule keeps the
  // average); its events come in meanwhile.
  void HostWait(std::int64_t us) override {
    if (smooth_.Due() && !Paused()) {
      ShowBetweens(HostNowUs() + us);
      return;
    }
    YieldToBrowser(static_cast<std::int32_t>((std::max<std::int64_t>(us, 0) + 999) / 1000));
  }

  // --smooth: a picture between the passes at every animation frame of the
  // browser until `until_us` or the end of the pass (SmoothPictures), each
  // turned by the mouse's motion up to it (and the stick's share of its
  // turn); a pause ends them.
  void ShowBetweens(std::int64_t until_us) {
    for (;;) {
      const std::int64_t left = until_us - HostNowUs();
      if (left <= 0) return;
      if (dk_web_next_frame(static_cast<double>(left) / 1000) == 0) break;
      StopIfRequested();
      if (Paused()) return;
      const std::int64_t now = HostNowUs();
      const std::uint8_t* picture = smooth_.At(now, MouseXAt(now - smooth_.FlipUs(), smooth_.PassUs()));
      if (picture == nullptr) break;
      Put(picture);
    }
    const std::int64_t left = until_us - HostNowUs();
    if (left > 0) YieldToBrowser(static_cast<std::int32_t>((left + 999) / 1000));
  }

  // Into the canvas, and kept for the pause's sign.
  void Put(const std::uint8_t* pixels) {
    std::copy(pixels, pixels + kScreenBytes, last_.begin());
    picture_.Put(pixels);
  }

  // The browser hands its events over only while the game yields; the
  // gamepads are sampled instead, at most once in kPadPollMs.
  void HostPump() override {
    StopIfRequested();
    const double now = emscripten_get_now();
    if (now - pads_polled_ms_ < kPadPollMs) return;
    pads_polled_ms_ = now;
    PollPads();
  }

  void PollPads() {
    if (emscripten_sample_gamepad_data() != EMSCRIPTEN_RESULT_SUCCESS) return;
    const int count = emscripten_get_num_gamepads();
    for (int i = 0; i < PadWatch::kPads; ++i) {
      EmscriptenGamepadEvent e{};
      if (i >= count || emscripten_get_gamepad_status(i, &e) != EMSCRIPTEN_RESULT_SUCCESS || !e.connected) {
        pads_.Gone(i, pad_events_);
        continue;
      }
      PadSample sample;
      sample.Standard = std::string_view(e.mapping) == "standard";
      for (int b = 0; b < std::min(e.numButtons, PadSample::kButtons); ++b) {
        sample.Pressed[static_cast<std::size_t>(b)] = e.digitalButton[b] != 0;
      }
      for (int a = 0; a < std::min(e.numAxes, PadSample::kAxes); ++a) sample.Axes[static_cast<std::size_t>(a)] = e.axis[a];
      pads_.Seen(i, sample, pad_events_);
    }
  }

  void HostSetVideoMode(std::int32_t mode) override {
    picture_.Blank();  // a mode switch clears the screen
    if (mode != kVideoModeGraphics) {
      // Back to text: the game is over, the pointer is the page's again.
      if (locked_) emscripten_exit_pointerlock();
      dk_web_text_mode();
    }
  }

  // With --smooth each pass's own picture is shown at the next pass's flip,
  // and the pictures in the wait between lead into it.
  void HostShowScreen(const std::uint8_t* pixels) override {
    Put(smooth_.On() ? smooth_.Flip(pixels, HostNowUs(), MouseXNow()) : pixels);
  }
  void HostShowPaused(bool paused) override {
    picture_.Put(paused ? WithPausedSign(last_.data(), palette_).data() : last_.data());
  }

  void Listen(bool on) {
    const char* doc = EMSCRIPTEN_EVENT_TARGET_DOCUMENT;
    const char* win = EMSCRIPTEN_EVENT_TARGET_WINDOW;
    void* self = on ? this : nullptr;
    emscripten_set_keydown_callback(doc, self, true, on ? &WebHost::OnKeyDown : nullptr);
    emscripten_set_keyup_callback(doc, self, true, on ? &WebHost::OnKeyUp : nullptr);
    emscripten_set_mousedown_callback(canvas_.c_str(), self, true, on ? &WebHost::OnCanvasDown : nullptr);
    emscripten_set_mousedown_callback(doc, self, true, on ? &WebHost::OnButtons : nullptr);
    emscripten_set_mouseup_callback(doc, self, true, on ? &WebHost::OnButtons : nullptr);
    emscripten_set_mousemove_callback(doc, self, true, on ? &WebHost::OnMove : nullptr);
    emscripten_set_pointerlockchange_callback(doc, self, true, on ? &WebHost::OnLockChange : nullptr);
    emscripten_set_blur_callback(win, self, true, on ? &WebHost::OnBlur : nullptr);
    emscripten_set_visibilitychange_callback(self, true, on ? &WebHost::OnVisibility : nullptr);
  }

  static EM_BOOL OnKeyDown(int, const EmscriptenKeyboardEvent* e, void* user) {
    return static_cast<WebHost*>(user)->KeyDownEvent(*e) ? EM_TRUE : EM_FALSE;
  }
  static EM_BOOL OnKeyUp(int, const EmscriptenKeyboardEvent* e, void* user) {
    static_cast<WebHost*>(user)->KeyUp(KeyId(e->code));
    return KeptFromGame(e->code, e->ctrlKey, e->metaKey) ? EM_FALSE : EM_TRUE;
  }

  // A number for a key's position, for the keyboard's repeat; never
  // negative.
  static int KeyId(std::string_view code) {
    std::uint32_t h = 0;
    for (char c : code) h = h * 31 + static_cast<unsigned char>(c);
    return static_cast<int>(h & 0x7fffffff);
  }

  // True when the browser is to do nothing more with the key.
  bool KeyDownEvent(const EmscriptenKeyboardEvent& e) {
    const std::string_view code = e.code;
    if (KeptFromGame(code, e.ctrlKey, e.metaKey)) return false;
    // The browser's own repeats: the keyboard's repeat is emulated instead.
    if (e.repeat) return true;
    if (code == "Escape" && !dk_web_esc_reaches_page()) {
      // The browser keeps the first Esc for freeing the pointer.
      if (locked_) {
        emscripten_exit_pointerlock();
        return true;
      }
      if (emscripten_get_now() - unlocked_at_ms_ < kEscAfterUnlockMs) return true;
    }
    const auto press = DomKeyPress(DomKeyEvent{code, e.key, e.shiftKey != 0, e.ctrlKey != 0, e.altKey != 0});
    if (!press) return false;
    // A key the BIOS ignores still does nothing in the browser (Alt+Tab
    // style combinations are the desktop's, not the page's).
    KeyDown(KeyId(code), *press);
    return true;
  }

  // A click on the canvas captures the pointer; that click does not walk.
  static EM_BOOL OnCanvasDown(int, const EmscriptenMouseEvent*, void* user) {
    auto* self = static_cast<WebHost*>(user);
    if (!self->locked_) emscripten_request_pointerlock(self->canvas_.c_str(), EM_FALSE);
    return EM_TRUE;
  }
  static EM_BOOL OnButtons(int, const EmscriptenMouseEvent* e, void* user) {
    auto* self = static_cast<WebHost*>(user);
    // The DOM's bits are the mouse driver's: 1 left, 2 right, 4 middle.
    self->MouseButtons(e->buttons & 7);
    return self->locked_ ? EM_TRUE : EM_FALSE;
  }
  static EM_BOOL OnMove(int, const EmscriptenMouseEvent* e, void* user) {
    auto* self = static_cast<WebHost*>(user);
    if (self->locked_) self->MouseMotion(static_cast<std::int32_t>(e->movementX));
    return EM_FALSE;
  }
  static EM_BOOL OnLockChange(int, const EmscriptenPointerlockChangeEvent* e, void* user) {
    auto* self = static_cast<WebHost*>(user);
    const bool was = self->locked_;
    self->locked_ = e->isActive;
    if (was && !self->locked_) self->unlocked_at_ms_ = emscripten_get_now();
    self->CaptureMouse(self->locked_);
    return EM_FALSE;
  }
  // The page lost the keyboard and the mouse: the game pauses.
  // (Only the window's own blur: an element of the page losing the focus,
  // as the picture does to a button clicked, is seen here too.)
  static EM_BOOL OnBlur(int, const EmscriptenFocusEvent* e, void* user) {
    if (std::string_view(e->nodeName) == "#window") static_cast<WebHost*>(user)->LoseInput();
    return EM_FALSE;
  }
  static EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* user) {
    if (e->hidden) static_cast<WebHost*>(user)->LoseInput();
    return EM_FALSE;
  }
  void LoseInput() {
    ReleaseEverything();
    Pause();
  }

  // The browser's pads told to the PC.
  class PcPads final : public PadEvents {
   public:
    explicit PcPads(EmulatedPc& pc) : pc_(pc) {}
    void PadDown(int pad, PadButton button) override { pc_.PadDown(pad, button); }
    void PadUp(int pad, PadButton button) override { pc_.PadUp(pad, button); }
    void PadMoved(int pad, PadAxis axis, std::int32_t deflection) override { pc_.PadMoved(pad, axis, deflection); }
    void PadRemoved(int pad) override { pc_.PadRemoved(pad); }

   private:
    EmulatedPc& pc_;
  };
  static constexpr double kPadPollMs = 4;

  std::array<std::optional<DomKeyEvent>, kTouchControls> touch_keys_{};
  PadWatch pads_;
  PcPads pad_events_{*this};
  double pads_polled_ms_ = -1e9;
  CanvasPicture picture_;
  std::string canvas_;
  double start_ms_;
  bool locked_ = false;
  double unlocked_at_ms_ = -1e9;
  DacColours palette_{};
  std::array<std::uint8_t, kScreenBytes> last_{};  // the last picture shown
  SmoothPictures smooth_;
};

}  // namespace

void SetWebControl(WebOptions& options, const std::string& name, const std::string& value) {
  if (name == "keys") {
    if (value != "position" && value != "layout") throw std::invalid_argument("\"" + value + "\" is neither position nor layout");
    options.KeysByLayout = value == "layout";
    return;
  }
  if (name == "keyboard") {
    if (value != "steady" && value != "pc") throw std::invalid_argument("\"" + value + "\" is neither steady nor pc");
    options.PcRepeat = value == "pc";
    return;
  }
  for (const ActionInfo& a : kActions) {
    if (name != a.Setting) continue;
    options.Bindings.Bind(a.Which, value);
    if (const auto clash = options.Bindings.FindClash()) throw std::invalid_argument(clash->Message);
    return;
  }
  throw std::invalid_argument("not a control");
}

std::unique_ptr<Platform> MakeWebPlatform(const WebOptions& options) { return std::make_unique<WebHost>(options); }

void YieldToBrowser(std::int32_t ms) {
  emscripten_sleep(static_cast<unsigned>(std::max(ms, 0)));
  StopIfRequested();
}

void RequestWebStop() { g_stop_requested = true; }

void WebTouchKey(int control, bool down) {
  if (g_host) g_host->TouchKey(control, down);
}

void WebTouchTurn(std::int32_t units) {
  if (g_host) g_host->MouseMotion(units);
}
void ClearWebStop() { g_stop_requested = false; }

}  // namespace dk
