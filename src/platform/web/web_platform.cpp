#include "platform/web/web_platform.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <string_view>

#include "platform/key_buffer.h"
#include "platform/pace.h"
#include "platform/pc/bios_clock.h"
#include "platform/pc/typematic.h"
#include "platform/pc/virtual_mouse.h"
#include "platform/web/canvas_picture.h"
#include "platform/web/dom_keys.h"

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
// clang-format on

namespace dk {

namespace {

// The BIOS buffer held 15 keystrokes; here a key without a character takes
// two of the 16 places.
constexpr std::size_t kKeyBufferSize = 16;
// As in the window: after this many empty key polls in a row without a
// picture or a wait in between, each further poll first yields kNapMs to the
// browser (less when a key repeat falls due sooner). The browser delivers
// its events only while the game yields.
constexpr int kPollsBeforeNap = 8;
constexpr int kNapMs = 4;
// An Esc that comes this soon after the pointer was freed is the browser's
// own Esc that freed it.
constexpr double kEscAfterUnlockMs = 250;

// The page's request to end the run: set from the page's own event handler,
// between two of the game's waits, so it is a flag beside the platform, not
// a call on it.
bool g_stop_requested = false;

void StopIfRequested() {
  if (g_stop_requested) {
    g_stop_requested = false;
    throw PlatformQuit(0);
  }
}

class WebPlatform final : public Platform {
 public:
  explicit WebPlatform(const WebOptions& options)
      : picture_(options.Canvas),
        canvas_(options.Canvas),
        start_ms_(emscripten_get_now()),
        clock_(LocalTimeOfDayMs(std::chrono::system_clock::now())),
        pace_(options.PassesPerSecond),
        keys_(kKeyBufferSize),
        mouse_(options.MouseSensitivity) {
    Listen(true);
    EmscriptenPointerlockChangeEvent lock{};
    if (emscripten_get_pointerlock_status(&lock) == EMSCRIPTEN_RESULT_SUCCESS) locked_ = lock.isActive;
  }
  ~WebPlatform() override {
    Listen(false);
    if (locked_) emscripten_exit_pointerlock();
  }
  WebPlatform(const WebPlatform&) = delete;
  WebPlatform& operator=(const WebPlatform&) = delete;

  // As in the window: the local time of day at start-up, then the browser's
  // monotonic clock, so a cast is allowed at once and the count never jumps
  // back at midnight.
  std::int32_t TickCount() override { return clock_.Ticks(ElapsedUs()); }

  void DelayMs(std::int32_t ms) override {
    idle_polls_ = 0;
    // With a pace, a pass delay lasts to the pass's deadline (the browser
    // wakes the game to the millisecond, the schedule keeps the average).
    const std::int64_t us = pace_.SleepUs(ElapsedUs(), ms);
    Sleep(static_cast<std::int32_t>((us + 500) / 1000));
  }

  bool KeyAvailable() override {
    Repeat();
    if (keys_.Available()) {
      idle_polls_ = 0;
      return true;
    }
    if (++idle_polls_ > kPollsBeforeNap) Nap();
    return keys_.Available();
  }

  std::uint8_t ReadKeyChar() override {
    // Waits like the BIOS when nothing is there (the game never lets it).
    while (!keys_.Available()) Nap();
    return keys_.Read();
  }

  std::int32_t ReadMouseButtons() override {
    if (!locked_) return 0;
    return buttons_ & ~ignored_buttons_;
  }
  std::int32_t ReadMouseX() override { return mouse_.X(); }
  void SetMousePosition(std::int32_t x, std::int32_t) override { mouse_.SetPosition(x); }
  void SetMouseHorizontalRange(std::int32_t min, std::int32_t max) override { mouse_.SetRange(min, max); }
  // The game keeps the vertical range at 0..0 and never reads it.
  void SetMouseVerticalRange(std::int32_t, std::int32_t) override {}

  void SetVideoMode(std::int32_t mode) override {
    picture_.Blank();  // a mode switch clears the screen
    if (mode != kVideoModeGraphics) {
      // Back to text: the game is over, the pointer is the page's again.
      if (locked_) emscripten_exit_pointerlock();
      typematic_.Stop();
      dk_web_text_mode();
    }
  }

  void SetDacColours(const DacColours& colours) override { picture_.SetPalette(colours); }

  void ShowScreen(const std::uint8_t* pixels) override {
    idle_polls_ = 0;
    picture_.Put(pixels);
    StopIfRequested();
  }

 private:
  double ElapsedMs() const { return emscripten_get_now() - start_ms_; }
  std::int64_t ElapsedUs() const { return static_cast<std::int64_t>(ElapsedMs() * 1000); }

  // Yields to the browser for about `ms`; its events come in meanwhile.
  void Sleep(std::int32_t ms) {
    YieldToBrowser(ms);
    Repeat();
  }

  void Nap() {
    std::int64_t us = std::int64_t{kNapMs} * 1000;
    if (const auto due = typematic_.NextDueUs()) us = std::clamp<std::int64_t>(*due - ElapsedUs(), 0, us);
    Sleep(static_cast<std::int32_t>((us + 999) / 1000));
  }

  void Repeat() {
    typematic_.Due(ElapsedUs(), [this](BiosKey k) { keys_.PushKey(k.Ascii, k.Scan); });
  }

  void Listen(bool on) {
    const char* doc = EMSCRIPTEN_EVENT_TARGET_DOCUMENT;
    const char* win = EMSCRIPTEN_EVENT_TARGET_WINDOW;
    void* self = on ? this : nullptr;
    emscripten_set_keydown_callback(doc, self, true, on ? &WebPlatform::OnKeyDown : nullptr);
    emscripten_set_keyup_callback(doc, self, true, on ? &WebPlatform::OnKeyUp : nullptr);
    emscripten_set_mousedown_callback(canvas_.c_str(), self, true, on ? &WebPlatform::OnCanvasDown : nullptr);
    emscripten_set_mousedown_callback(doc, self, true, on ? &WebPlatform::OnButtons : nullptr);
    emscripten_set_mouseup_callback(doc, self, true, on ? &WebPlatform::OnButtons : nullptr);
    emscripten_set_mousemove_callback(doc, self, true, on ? &WebPlatform::OnMove : nullptr);
    emscripten_set_pointerlockchange_callback(doc, self, true, on ? &WebPlatform::OnLockChange : nullptr);
    emscripten_set_blur_callback(win, self, true, on ? &WebPlatform::OnBlur : nullptr);
    emscripten_set_visibilitychange_callback(self, true, on ? &WebPlatform::OnVisibility : nullptr);
  }

  static EM_BOOL OnKeyDown(int, const EmscriptenKeyboardEvent* e, void* user) {
    return static_cast<WebPlatform*>(user)->KeyDown(*e) ? EM_TRUE : EM_FALSE;
  }
  static EM_BOOL OnKeyUp(int, const EmscriptenKeyboardEvent* e, void* user) {
    auto* self = static_cast<WebPlatform*>(user);
    self->typematic_.Release(KeyId(e->code));
    return KeptFromGame(e->code, e->ctrlKey, e->metaKey) ? EM_FALSE : EM_TRUE;
  }

  // A number for a key's position, for the keyboard's repeat.
  static int KeyId(std::string_view code) {
    int h = 0;
    for (char c : code) h = h * 31 + static_cast<unsigned char>(c);
    return h;
  }

  // True when the browser is to do nothing more with the key.
  bool KeyDown(const EmscriptenKeyboardEvent& e) {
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
    const auto word = BiosWord(*press);
    // A key the BIOS ignored still does nothing in the browser (Alt+Tab
    // style combinations are the desktop's, not the page's).
    if (!word) return true;
    keys_.PushKey(word->Ascii, word->Scan);
    typematic_.Press(KeyId(code), *word, ElapsedUs());
    return true;
  }

  // A click on the canvas captures the pointer; that click does not walk.
  static EM_BOOL OnCanvasDown(int, const EmscriptenMouseEvent* e, void* user) {
    auto* self = static_cast<WebPlatform*>(user);
    if (!self->locked_) {
      self->ignored_buttons_ = e->buttons;
      emscripten_request_pointerlock(self->canvas_.c_str(), EM_FALSE);
    }
    return EM_TRUE;
  }
  static EM_BOOL OnButtons(int, const EmscriptenMouseEvent* e, void* user) {
    auto* self = static_cast<WebPlatform*>(user);
    // The DOM's bits are the mouse driver's: 1 left, 2 right, 4 middle.
    self->buttons_ = e->buttons & 7;
    self->ignored_buttons_ &= self->buttons_;  // a button released is no longer ignored
    return self->locked_ ? EM_TRUE : EM_FALSE;
  }
  static EM_BOOL OnMove(int, const EmscriptenMouseEvent* e, void* user) {
    auto* self = static_cast<WebPlatform*>(user);
    if (self->locked_) self->mouse_.Move(static_cast<std::int32_t>(e->movementX));
    return EM_FALSE;
  }
  static EM_BOOL OnLockChange(int, const EmscriptenPointerlockChangeEvent* e, void* user) {
    auto* self = static_cast<WebPlatform*>(user);
    const bool was = self->locked_;
    self->locked_ = e->isActive;
    if (was && !self->locked_) self->unlocked_at_ms_ = emscripten_get_now();
    // Buttons still down from the click that captured the pointer do not walk.
    if (self->locked_) self->ignored_buttons_ = self->buttons_;
    return EM_FALSE;
  }
  static EM_BOOL OnBlur(int, const EmscriptenFocusEvent*, void* user) {
    static_cast<WebPlatform*>(user)->LoseInput();
    return EM_FALSE;
  }
  static EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* user) {
    if (e->hidden) static_cast<WebPlatform*>(user)->LoseInput();
    return EM_FALSE;
  }
  // The page lost the keyboard and the mouse: their key-ups and button-ups
  // go elsewhere.
  void LoseInput() {
    typematic_.Stop();
    buttons_ = 0;
    ignored_buttons_ = 0;
  }

  CanvasPicture picture_;
  std::string canvas_;
  double start_ms_;
  BiosClock clock_;
  FramePace pace_;
  KeyBuffer keys_;
  Typematic typematic_;
  VirtualMouse mouse_;
  int idle_polls_ = 0;
  bool locked_ = false;
  double unlocked_at_ms_ = -1e9;
  std::int32_t buttons_ = 0;
  std::int32_t ignored_buttons_ = 0;
};

}  // namespace

std::unique_ptr<Platform> MakeWebPlatform(const WebOptions& options) { return std::make_unique<WebPlatform>(options); }

void YieldToBrowser(std::int32_t ms) {
  emscripten_sleep(static_cast<unsigned>(std::max(ms, 0)));
  StopIfRequested();
}

void RequestWebStop() { g_stop_requested = true; }
void ClearWebStop() { g_stop_requested = false; }

}  // namespace dk
