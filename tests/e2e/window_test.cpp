// The game in a real X window: Xvfb is the display, xdotool the player's
// hands (real input events through XTEST), and the camera reads the screen
// where the window is, as a screenshot tool does.
// What the window shows must be the headless harness's picture for the same
// input, scaled to 4:3, and closing the window must end the game with 0.
#include <gtest/gtest.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/png.h"
#include "base/real.h"
#include "e2e/processes.h"
#include "platform/pc/bios_clock.h"
#include "platform/sdl/letterbox.h"

namespace dk::e2e {

// Xlib is kept at the end of this file, away from the test macros.
void SendWindowClose(const std::string& display, unsigned long window);
bool WindowManagerRunning(const std::string& display);
// Takes the keyboard focus from every window.
void FocusNothing(const std::string& display);
// What the screen shows where the window is (only its part on the screen);
// an empty image while the window is not shown.
RgbaImage GrabWindow(const std::string& display, unsigned long window);

namespace {

constexpr auto kLong = 60s;  // generous: a loaded CI machine runs many of these at once
constexpr const char* kSeed = "424242";

fs::path MakeScratch() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "-" + info->name();
  std::replace(name.begin(), name.end(), '/', '-');
  const fs::path dir = fs::temp_directory_path() / ("dk-e2e-" + std::to_string(::getpid()) + "-" + name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// Moves a failed test's folder into the kept folder of the test run (beside
// its temporary folder, emptied when the next run starts); where it cannot,
// the folder stays where it is. Where it is now.
fs::path KeepForALook(const fs::path& dir) {
  std::error_code ec;
  const fs::path kept = fs::path(DROSKELM_TEST_KEPT) / dir.filename();
  fs::create_directories(kept.parent_path(), ec);
  fs::remove_all(kept, ec);
  fs::rename(dir, kept, ec);
  return ec ? dir : kept;
}

// The pictures of a headless run of `script`, in order.
std::vector<RgbaImage> HeadlessFrames(const fs::path& scratch, const std::string& script, int max_frames) {
  const fs::path dir = scratch / "headless";
  fs::create_directories(dir);
  std::ofstream(dir / "script.txt") << script;
  std::vector<std::string> argv = {DROSKELM_BINARY,       "--headless", "--data",        DROSKELM_DATA_DIR, "--seed",
                                   kSeed,                 "--script",   (dir / "script.txt").string(),
                                   "--dump-frames",       (dir / "frames").string()};
  if (max_frames > 0) {
    argv.push_back("--max-frames");
    argv.push_back(std::to_string(max_frames));
  }
  const ToolResult r = RunTool(argv, Environment({"DISPLAY"}, {}), scratch);
  if (r.Code != 0) throw std::runtime_error("the headless run failed: " + r.Err);
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(dir / "frames")) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  std::vector<RgbaImage> frames;
  for (const auto& f : files) frames.push_back(ReadPng(f));
  return frames;
}

struct Comparison {
  int WrongPixels = 0;  // of the 64000
  int WrongBars = 0;    // samples of the black bars that are not black
  ScreenRect Box;
};

// Samples the middle of every game pixel's patch inside the letterbox and
// compares its colour with the frame's; nearest-neighbour scaling must give
// the exact palette colour there.
Comparison Compare(const RgbaImage& grab, const RgbaImage& frame, bool integer) {
  Comparison c;
  c.Box = Letterbox(grab.Width, grab.Height, integer);
  auto px = [](const RgbaImage& im, int x, int y) {
    return &im.Pixels[(static_cast<std::size_t>(y) * im.Width + x) * 4];
  };
  const ScreenRect& b = c.Box;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      const int ox = b.X + (2 * x + 1) * b.W / 640;
      const int oy = b.Y + (2 * y + 1) * b.H / 400;
      if (ox < 0 || oy < 0 || ox >= grab.Width || oy >= grab.Height) {
        ++c.WrongPixels;
        continue;
      }
      if (!std::equal(px(grab, ox, oy), px(grab, ox, oy) + 3, px(frame, x, y))) ++c.WrongPixels;
    }
  }
  auto black = [&](int x, int y) {
    const std::uint8_t* p = px(grab, x, y);
    if (p[0] != 0 || p[1] != 0 || p[2] != 0) ++c.WrongBars;
  };
  for (int i = 0; i < 16; ++i) {
    if (b.X > 0) {
      const int y = i * (grab.Height - 1) / 15;
      black(b.X / 2, y);
      black(b.X + b.W + (grab.Width - b.X - b.W) / 2, y);
    }
    if (b.Y > 0) {
      const int x = i * (grab.Width - 1) / 15;
      black(x, b.Y / 2);
      black(x, b.Y + b.H + (grab.Height - b.Y - b.H) / 2);
    }
  }
  return c;
}

std::string Field(const std::string& line, const std::string& name) {
  const std::string key = "\"" + name + "\":";
  const auto at = line.find(key);
  if (at == std::string::npos) return {};
  auto from = at + key.size();
  if (line[from] == '"') ++from;
  const auto to = line.find_first_of("\",}", from);
  return line.substr(from, to - from);
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"Xvfb", "xdotool"}) {
      ASSERT_TRUE(FindProgram(tool).has_value())
          << tool << " is not installed: the window test needs it (scripts/install-deps installs xvfb, xdotool, "
          << "x11-apps, imagemagick and openbox)";
    }
    scratch_ = MakeScratch();
    // Xvfb picks a free display number itself and writes it to the pipe.
    int fds[2];
    ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    ::fcntl(fds[1], F_SETFD, 0);
    xvfb_ = std::make_unique<Process>(
        std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x1024x24",
                                 "-nolisten", "tcp", "-noreset"},
        Environment({}, {}), scratch_ / "xvfb.out", scratch_ / "xvfb.err");
    ::close(fds[1]);
    std::string number;
    pollfd pfd{fds[0], POLLIN, 0};
    const auto until = Clock::now() + kLong;
    while (Clock::now() < until && number.find('\n') == std::string::npos) {
      if (::poll(&pfd, 1, 100) > 0) {
        char buf[16];
        const ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n <= 0) break;
        number.append(buf, static_cast<std::size_t>(n));
      }
    }
    ::close(fds[0]);
    ASSERT_NE(number.find('\n'), std::string::npos) << "Xvfb did not start: " << Slurp(scratch_ / "xvfb.err");
    display_ = ':';
    display_ += number.substr(0, number.find('\n'));
  }

  void TearDown() override {
    game_.reset();
    wm_.reset();
    if (xvfb_) xvfb_->Stop();
    if (scratch_.empty()) return;
    if (!HasFailure()) {
      fs::remove_all(scratch_);
      return;
    }
    // Kept for a look, in the run's folder for that: left in the temporary
    // folder they would fail TempFolder.NothingLeftBehind as well.
    const fs::path kept = KeepForALook(scratch_);
    std::cerr << "the grabs and logs of this test are in " << kept << "\n";
  }

  // In a sanitizer build LeakSanitizer would report what D-Bus and the X
  // libraries that SDL loads and unloads keep for themselves; the game's own
  // memory is checked by the headless tests, and ASan and UBSan stay on here.
  // The player's own window settings stay out (an empty config home). No
  // video driver is forced: the game finds the X display as a player's does.
  std::vector<std::string> Env() const {
    return Environment({"WAYLAND_DISPLAY", "SDL_RENDER_DRIVER", "SDL_VIDEODRIVER"},
                       {"DISPLAY=" + display_, "XDG_DATA_HOME=" + (scratch_ / "xdg").string(),
                        "XDG_CONFIG_HOME=" + (scratch_ / "config").string(), "LSAN_OPTIONS=detect_leaks=0"});
  }

  void StartWindowManager() {
    ASSERT_TRUE(FindProgram("openbox").has_value())
        << "openbox is not installed: the fullscreen test needs a window manager (scripts/install-deps installs it)";
    wm_ = std::make_unique<Process>(std::vector<std::string>{"openbox", "--sm-disable"}, Env(), scratch_ / "wm.out",
                                    scratch_ / "wm.err");
    ASSERT_TRUE(WaitFor([&] { return WindowManagerRunning(display_); }, kLong))
        << "openbox did not start: " << Slurp(scratch_ / "wm.err");
  }

  void StartGame(std::vector<std::string> args) {
    std::vector<std::string> argv = {DROSKELM_BINARY, "--data", DROSKELM_DATA_DIR, "--seed", kSeed,
                                     "--trace",       "-"};
    argv.insert(argv.end(), args.begin(), args.end());
    game_ = std::make_unique<Process>(argv, Env(), scratch_ / "game.out", scratch_ / "game.err");
  }

  // The game's window, once it is on the screen.
  std::string WaitForWindow() {
    // xdotool's search gives up at an X error, as when a window it looks at
    // goes away meanwhile (a window manager's frames come and go while the
    // game goes fullscreen): so it is asked again until the game is there.
    ToolResult r;
    WaitFor(
        [&] {
          r = RunTool({"xdotool", "search", "--sync", "--onlyvisible", "--name", "^droskelm [0-9]"}, Env(), scratch_,
                      kLong);
          return r.Code == 0 && !r.Out.empty();
        },
        kLong);
    if (r.Code != 0 || r.Out.empty()) throw std::runtime_error("no game window: " + Slurp(scratch_ / "game.err"));
    return r.Out.substr(0, r.Out.find('\n'));
  }

  void Xdotool(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    const ToolResult r = RunTool(argv, Env(), scratch_, kLong);
    if (r.Code != 0) throw std::runtime_error("xdotool " + args.at(0) + " failed: " + r.Err);
  }

  // Gives the window the keyboard focus and presses `keys` there.
  void Keys(const std::string& window, const std::vector<std::string>& keys) {
    Xdotool({"windowfocus", "--sync", window});
    std::vector<std::string> args = {"key"};
    args.insert(args.end(), keys.begin(), keys.end());
    Xdotool(args);
  }

  RgbaImage Grab(const std::string& window) {
    RgbaImage image = GrabWindow(display_, std::stoul(window));
    if (image.Width == 0) throw std::runtime_error("the window " + window + " is not on the screen");
    return image;
  }

  // Grabs the window until it shows `frame` (at the size `w` x `h` when
  // given); fails with the numbers of the last grab, which is kept.
  void ExpectPicture(const std::string& window, const RgbaImage& frame, bool integer, const std::string& what,
                     int w = 0, int h = 0) {
    RgbaImage last;
    Comparison c;
    const bool ok = WaitFor(
        [&] {
          last = GrabWindow(display_, std::stoul(window));
          if (last.Width == 0) return false;
          if (w != 0 && (last.Width != w || last.Height != h)) return false;
          c = Compare(last, frame, integer);
          return c.WrongPixels == 0 && c.WrongBars == 0;
        },
        kLong);
    if (!ok) {
      const fs::path kept = scratch_ / ("mismatch-" + what + ".png");
      if (last.Width > 0) WriteRgbaPng(kept, last);
      ADD_FAILURE() << what << ": the window (" << last.Width << "x" << last.Height << ", picture at " << c.Box.X
                    << "," << c.Box.Y << " " << c.Box.W << "x" << c.Box.H << ") differs from the harness frame in "
                    << c.WrongPixels << " pixels and " << c.WrongBars << " bar samples; grab kept as " << kept;
    }
  }

  // The trace goes to standard output, where it can be read as the game
  // goes (a trace file takes its place only at the end), among the lines
  // the game says there.
  std::vector<std::string> Trace() const {
    std::vector<std::string> lines;
    std::stringstream text(Slurp(scratch_ / "game.out"));
    std::string line;
    while (std::getline(text, line)) {
      if (!line.empty() && line.front() == '{' && line.back() == '}') lines.push_back(line);
    }
    return lines;
  }
  bool TraceReached(const std::string& screen) const {
    const auto lines = Trace();
    return !lines.empty() && Field(lines.back(), "Screen") == screen;
  }

  // Exit code 0, and nothing on standard error but `said`.
  void ExpectCleanExit(const std::string& said = "") {
    const auto code = game_->Wait(kLong);
    ASSERT_TRUE(code.has_value()) << "the game did not end";
    EXPECT_EQ(*code, 0) << Slurp(scratch_ / "game.err");
    EXPECT_EQ(Slurp(scratch_ / "game.err"), said);
  }

  fs::path scratch_;
  std::string display_;
  std::unique_ptr<Process> xvfb_, wm_, game_;
};

// The window losing the focus pauses the game; the click that brings the
// focus back ends the pause and does not walk, however long the button
// stays down; once it is released, the button walks again.
TEST_F(WindowTest, TheClickThatGivesTheFocusDoesNotWalk) {
  StartGame({});
  const std::string window = WaitForWindow();
  Keys(window, {"x"});
  ASSERT_TRUE(WaitFor([&] { return TraceReached("play"); }, kLong)) << "the title did not take the key";
  const auto frames_from_now = [&](std::size_t n) {
    const std::size_t until = Trace().size() + n;
    return WaitFor([&] { return Trace().size() >= until; }, kLong);
  };

  FocusNothing(display_);
  // Paused: no pass ends while the window is without the focus.
  std::this_thread::sleep_for(500ms);
  const std::size_t paused_at = Trace().size();
  std::this_thread::sleep_for(1s);
  EXPECT_EQ(Trace().size(), paused_at) << "the game went on without the focus";
  Xdotool({"mousemove", "--window", window, "480", "360"});
  Xdotool({"mousedown", "1"});  // the click, while the window is without the focus
  Xdotool({"windowfocus", "--sync", window});
  ASSERT_TRUE(frames_from_now(5)) << "the click did not end the pause";
  const std::string x_held = Field(Trace().back(), "PlayerX");
  ASSERT_TRUE(frames_from_now(40));
  EXPECT_EQ(Field(Trace().back(), "PlayerX"), x_held) << "the click that gave the focus walked";

  Xdotool({"mouseup", "1"});
  ASSERT_TRUE(frames_from_now(10));  // the last steps of nothing, then standing
  const std::string x_released = Field(Trace().back(), "PlayerX");
  Xdotool({"mousedown", "1"});
  EXPECT_TRUE(WaitFor([&] { return Field(Trace().back(), "PlayerX") != x_released; }, kLong))
      << "a click in the focused window did not walk";
  Xdotool({"mouseup", "1"});
  SendWindowClose(display_, std::stoul(window));
  ExpectCleanExit();
}

struct TitleCase {
  const char* Name;
  std::vector<std::string> Args;
  bool Integer;
  bool WindowManager;
  int W, H;                   // the window's size
  const char* Settings = "";  // the player's settings file, where not empty
};

void PrintTo(const TitleCase& c, std::ostream* os) { *os << c.Name; }

class TitleTest : public WindowTest, public ::testing::WithParamInterface<TitleCase> {};

TEST_P(TitleTest, ShowsTheHarnessPictureAtFourThree) {
  const TitleCase& c = GetParam();
  if (c.WindowManager) {
    ASSERT_NO_FATAL_FAILURE(StartWindowManager());
  }
  const RgbaImage title = HeadlessFrames(scratch_, "0 key x\n", 1).at(0);
  if (*c.Settings != '\0') {
    fs::create_directories(scratch_ / "config" / "droskelm");
    std::ofstream(scratch_ / "config" / "droskelm" / "droskelm.ini") << c.Settings;
  }
  StartGame(c.Args);
  const std::string window = WaitForWindow();
  ExpectPicture(window, title, c.Integer, "title", c.W, c.H);

  if (c.Integer) {
    // A larger window keeps the largest whole multiple, centred.
    Xdotool({"windowmove", "--sync", window, "0", "0"});
    Xdotool({"windowsize", "--sync", window, "1000", "700"});
    ExpectPicture(window, title, true, "resized", 1000, 700);
    EXPECT_EQ(Letterbox(1000, 700, true), (ScreenRect{180, 110, 640, 480}));
  }
  if (c.WindowManager) {
    // Alt+Enter leaves desktop fullscreen for the window and comes back.
    Keys(window, {"alt+Return"});
    ExpectPicture(window, title, c.Integer, "windowed", 960, 720);
    Keys(window, {"alt+Return"});
    ExpectPicture(window, title, c.Integer, "fullscreen again", 1280, 1024);
  }
  SendWindowClose(display_, std::stoul(window));
  ExpectCleanExit();
}

INSTANTIATE_TEST_SUITE_P(Window, TitleTest,
                         ::testing::Values(TitleCase{"DefaultWindow", {}, false, false, 960, 720},
                                           TitleCase{"IntegerScale", {"--scale", "2", "--integer-scale"}, true, false,
                                                     640, 480},
                                           TitleCase{"Fullscreen", {"--fullscreen"}, false, true, 1280, 1024},
                                           TitleCase{"SizeFromTheSettingsFile", {}, false, false, 320, 240,
                                                     "# kept from run to run\nscale = 1\n"}),
                         [](const auto& p) { return std::string(p.param.Name); });

TEST_F(WindowTest, KeysAndMouseDriveTheGameToTheCreditsAndAnExit) {
  // For the title and the credits, pictures that do not depend on time, a
  // headless script gives the same input.
  const auto frames = HeadlessFrames(scratch_, "0 key x\n1 key esc\n", 0);
  ASSERT_GE(frames.size(), 3u);  // title, a frame of play, credits
  const auto day_ms = [] { return LocalTimeOfDayMs(std::chrono::system_clock::now()); };
  const std::int64_t started = day_ms();
  StartGame({"--dump-frames", (scratch_ / "frames").string(), "--record", (scratch_ / "window.demo").string()});
  const std::string window = WaitForWindow();
  ExpectPicture(window, frames.front(), false, "title");
  // The tick count started at the time of day, as the BIOS count stood.
  const std::int64_t shown_by = day_ms();
  ASSERT_FALSE(Trace().empty());
  const std::int64_t first_tick = std::stoll(Field(Trace().front(), "Tick"));
  if (shown_by >= started) {  // midnight did not pass in between
    EXPECT_GE(first_tick, BiosTicksFromMs(started)) << "the tick count did not start at the time of day";
    EXPECT_LE(first_tick, BiosTicksFromMs(shown_by)) << "the tick count did not start at the time of day";
  }

  Keys(window, {"x"});
  ASSERT_TRUE(WaitFor([&] { return TraceReached("play"); }, kLong)) << "the title did not take the key";
  // A fireball can be cast at once: the cooldown's start at tick -1 lies far
  // behind the count.
  Keys(window, {"space"});
  EXPECT_TRUE(WaitFor([&] { return Field(Trace().back(), "Ammo") == "4"; }, kLong))
      << "Space right after the title cast nothing";

  // The first picture of play that the window run flipped is the harness's
  // for the same input, all but the frame-rate figure, which measures the
  // real time spent on the title screen.
  const RgbaImage first_play = ReadPng(scratch_ / "frames" / "frame-000002.png");
  int differ = 0, outside_figure = 0;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      const std::size_t at = (static_cast<std::size_t>(y) * 320 + x) * 4;
      if (std::equal(&first_play.Pixels[at], &first_play.Pixels[at] + 3, &frames[1].Pixels[at])) continue;
      ++differ;
      const bool in_figure = x >= 30 && x < 54 && y >= 5 && y < 10;
      if (!in_figure) ++outside_figure;
    }
  }
  EXPECT_EQ(outside_figure, 0) << differ << " pixels differ in all";

  // Horizontal motion turns the player by 2 pi / 2500 a unit.
  const Real before = ParseReal(Field(Trace().back(), "PlayerAngle")).value_or(Real{});
  Xdotool({"mousemove_relative", "--", "125", "0"});
  const Real want = before + 125.0_r / 2500.0_r * kTwoPi;
  EXPECT_TRUE(WaitFor(
      [&] {
        const Real now = ParseReal(Field(Trace().back(), "PlayerAngle")).value_or(Real{});
        return Abs(now - want) < 1e-9_r;
      },
      kLong))
      << "the angle went from " << before << " to " << Field(Trace().back(), "PlayerAngle")
      << ", not to " << want;

  // Tab shows the overhead map; W walks (five frames a step) and Tab hides
  // the map again.
  const std::string x_before = Field(Trace().back(), "PlayerX");
  Keys(window, {"Tab"});
  EXPECT_TRUE(WaitFor([&] { return Field(Trace().back(), "MapVisible") == "true"; }, kLong))
      << "Tab did not show the map";
  Keys(window, {"w"});
  EXPECT_TRUE(WaitFor([&] { return Field(Trace().back(), "PlayerX") != x_before; }, kLong)) << "W did not walk";
  Keys(window, {"Tab"});
  EXPECT_TRUE(WaitFor([&] { return Field(Trace().back(), "MapVisible") == "false"; }, kLong))
      << "Tab did not hide the map";

  // A picture of play: the window shows one of the pictures the game flipped.
  const RgbaImage grab = Grab(window);
  std::vector<fs::path> dumped;
  for (const auto& e : fs::directory_iterator(scratch_ / "frames")) dumped.push_back(e.path());
  std::sort(dumped.rbegin(), dumped.rend());
  fs::path shown;
  for (std::size_t i = 0; i < dumped.size() && i < 600 && shown.empty(); ++i) {
    RgbaImage frame;
    try {
      frame = ReadPng(dumped[i]);
    } catch (const std::runtime_error&) {
      continue;  // still being written: a picture not yet on the screen
    }
    const Comparison c = Compare(grab, frame, false);
    if (c.WrongPixels == 0 && c.WrongBars == 0) shown = dumped[i].filename();
  }
  EXPECT_FALSE(shown.empty()) << "the window shows none of the last pictures the game flipped";

  Keys(window, {"Escape"});
  ExpectPicture(window, frames.back(), false, "credits");
  Keys(window, {"space"});  // a key ends the credits at once
  ExpectCleanExit();
  EXPECT_EQ(Field(Trace().back(), "Screen"), "credits");

  // The headless harness, given the same input (the demo recorded in the
  // window), draws the very picture that was grabbed in play.
  const ToolResult replay = RunTool({DROSKELM_BINARY, "--timedemo", (scratch_ / "window.demo").string(), "--data",
                                     DROSKELM_DATA_DIR, "--dump-frames", (scratch_ / "replay").string()},
                                    Environment({"DISPLAY"}, {}), scratch_, kLong);
  ASSERT_EQ(replay.Code, 0) << replay.Err;
  if (!shown.empty()) {
    const Comparison c = Compare(grab, ReadPng(scratch_ / "replay" / shown), false);
    EXPECT_EQ(c.WrongPixels, 0) << shown;
  }

  // And the window plays it back, at the recorded pace, to the same end: a
  // replay that left the recording or ended in another state exits 1.
  const ToolResult watch = RunTool({DROSKELM_BINARY, "--playdemo", (scratch_ / "window.demo").string(), "--data",
                                    DROSKELM_DATA_DIR, "--dump-frames", (scratch_ / "watch").string()},
                                   Env(), scratch_, kLong);
  ASSERT_EQ(watch.Code, 0) << watch.Err;
  if (!shown.empty()) {
    const Comparison c = Compare(grab, ReadPng(scratch_ / "watch" / shown), false);
    EXPECT_EQ(c.WrongPixels, 0) << shown;
  }
}

// On a French (AZERTY) desktop the key in the W position (which prints Z)
// walks forward from the first pass, and held with D walks a diagonal; a
// pause of seconds leaves the tick count going on where it stood; the demo
// so recorded replays headless to the same trace. `keys = layout` keeps the
// desktop's characters: the same key is Z, and walks not.
class KeysByPositionTest : public WindowTest, public ::testing::WithParamInterface<bool> {};

TEST_P(KeysByPositionTest, TheWPlaceWalksOnAFrenchDesktopAndAPauseStopsTheClock) {
  const bool by_layout = GetParam();
  ASSERT_TRUE(FindProgram("setxkbmap").has_value()) << "setxkbmap is not installed (x11-xkb-utils)";
  const ToolResult layout = RunTool({"setxkbmap", "-display", display_, "fr"}, Env(), scratch_, kLong);
  ASSERT_EQ(layout.Code, 0) << layout.Err;
  const fs::path demo = scratch_ / "fr.demo";
  std::vector<std::string> args = {"--record", demo.string()};
  if (by_layout) args.insert(args.end(), {"--keys", "layout"});
  StartGame(args);
  const std::string window = WaitForWindow();
  Keys(window, {"x"});
  ASSERT_TRUE(WaitFor([&] { return TraceReached("play"); }, kLong)) << "the title did not take the key";
  const auto frames_from_now = [&](std::size_t n) {
    const std::size_t until = Trace().size() + n;
    return WaitFor([&] { return Trace().size() >= until; }, kLong);
  };
  ASSERT_TRUE(frames_from_now(3));
  const std::size_t before_walk = Trace().size();
  Xdotool({"keydown", "z"});  // the W position on this layout
  ASSERT_TRUE(frames_from_now(12));
  Xdotool({"keydown", "d"});
  ASSERT_TRUE(frames_from_now(12));
  Xdotool({"keyup", "d"});
  Xdotool({"keyup", "z"});
  ASSERT_TRUE(frames_from_now(8));

  Keys(window, {"p"});
  std::this_thread::sleep_for(500ms);
  const std::size_t paused_at = Trace().size();
  std::this_thread::sleep_for(2500ms);
  EXPECT_EQ(Trace().size(), paused_at) << "P did not pause";
  Keys(window, {"p"});
  ASSERT_TRUE(frames_from_now(5)) << "P did not end the pause";
  Keys(window, {"Escape"});
  ASSERT_TRUE(WaitFor([&] { return TraceReached("credits"); }, kLong));
  Keys(window, {"Escape"});
  ExpectCleanExit();

  const auto lines = Trace();
  auto real = [&](std::size_t i, const char* name) { return ParseReal(Field(lines.at(i), name)).value_or(Real{}); };
  const std::size_t first_step = before_walk + 1;  // the pass after the key went down has walked
  // Forward and sideways by turns, a step a pass: a diagonal.
  std::size_t moved = 0, along = 0, across = 0;
  std::int64_t longest_gap = 0;
  for (std::size_t i = before_walk; i + 1 < lines.size(); ++i) {
    if (Field(lines[i + 1], "Screen") != "play") break;
    const bool dx = real(i + 1, "PlayerX") != real(i, "PlayerX");
    const bool dy = real(i + 1, "PlayerY") != real(i, "PlayerY");
    if (dx || dy) ++moved;
    if (i >= before_walk + 14 && i < before_walk + 24) {
      along += dx ? 1 : 0;
      across += dy ? 1 : 0;
    }
    longest_gap = std::max<std::int64_t>(longest_gap, std::stoll(Field(lines[i + 1], "Tick")) - std::stoll(Field(lines[i], "Tick")));
  }
  if (by_layout) {
    EXPECT_EQ(real(lines.size() - 1, "PlayerX"), real(before_walk, "PlayerX")) << "Z walked by the layout";
  } else {
    EXPECT_GE(moved, 24u) << "W held did not walk on every pass";
    EXPECT_NE(real(first_step + 2, "PlayerX"), real(first_step, "PlayerX")) << "a stand-still after the first step";
    EXPECT_GE(std::min(along, across), 4u) << "W with D did not walk a diagonal";
  }
  // 2.5 s of pause are 45 ticks; a pass is under 2.
  EXPECT_LE(longest_gap, 10) << "the clock ran on in the pause";

  const ToolResult replay = RunTool({DROSKELM_BINARY, "--timedemo", demo.string(), "--data", DROSKELM_DATA_DIR,
                                     "--trace", (scratch_ / "replay.trace").string()},
                                    Environment({"DISPLAY"}, {}), scratch_, kLong);
  ASSERT_EQ(replay.Code, 0) << replay.Err;
  std::string recorded;
  for (const auto& line : lines) recorded += line + "\n";
  EXPECT_EQ(Slurp(scratch_ / "replay.trace"), recorded);
}

INSTANTIATE_TEST_SUITE_P(Window, KeysByPositionTest, ::testing::Bool(),
                         [](const auto& p) { return std::string(p.param ? "ByLayout" : "ByPosition"); });

// A game controller attached inside the game's process (the shim, with no
// device): a button answers the title, the left stick held forward walks,
// the right stick turns.
TEST_F(WindowTest, APadWalksWithItsLeftStickAndTurnsWithItsRight) {
  std::vector<std::string> env = Env();
  // Under an emulator the shim is the emulated program's: qemu hands it on,
  // and the host's own programs (the shell, qemu) never try to load it.
  env.push_back(std::string(DROSKELM_PRELOAD_VARIABLE) + DROSKELM_PAD_SHIM);
  // A sanitizer's runtime need not come first for the shim: added to the
  // options the run was given (the first of two same names is the one read).
  const char* asan = std::getenv("ASAN_OPTIONS");
  std::erase_if(env, [](const std::string& e) { return e.starts_with("ASAN_OPTIONS="); });
  env.push_back(std::string("ASAN_OPTIONS=") + (asan != nullptr && *asan != '\0' ? std::string(asan) + ":" : "") +
                "verify_asan_link_order=0");
  env.push_back("DROSKELM_TEST_PAD=1.0:b1:1,1.2:b1:0,2.0:a1:-32767,3.0:a1:0,3.5:a2:30000,4.5:a2:0,"
                "5.0:a1:-32767,6.0:x0:0");
  game_ = std::make_unique<Process>(
      std::vector<std::string>{DROSKELM_BINARY, "--data", DROSKELM_DATA_DIR, "--seed", kSeed, "--trace", "-"}, env,
      scratch_ / "game.out", scratch_ / "game.err");
  const std::string window = WaitForWindow();
  ASSERT_TRUE(WaitFor([&] { return TraceReached("play"); }, kLong)) << "the pad's button did not leave the title";
  const std::string x0 = Field(Trace().back(), "PlayerX");
  const std::string angle0 = Field(Trace().back(), "PlayerAngle");
  EXPECT_TRUE(WaitFor([&] { return Field(Trace().back(), "PlayerX") != x0; }, kLong)) << "the left stick did not walk";
  EXPECT_TRUE(WaitFor([&] { return Field(Trace().back(), "PlayerAngle") != angle0; }, kLong))
      << "the right stick did not turn";
  // Pulled out with its stick held forward, the pad walks no more.
  const auto walking = [&] {
    const auto lines = Trace();
    return lines.size() > 2 && Field(lines[lines.size() - 1], "PlayerX") != Field(lines[lines.size() - 2], "PlayerX");
  };
  ASSERT_TRUE(WaitFor(walking, kLong)) << "the stick held forward again did not walk";
  ASSERT_TRUE(WaitFor([&] { return !walking(); }, kLong));
  const std::size_t pulled = Trace().size();
  ASSERT_TRUE(WaitFor([&] { return Trace().size() >= pulled + 30; }, kLong));
  EXPECT_EQ(Field(Trace().back(), "PlayerX"), Field(Trace()[pulled - 1], "PlayerX")) << "a pulled pad still walked";
  SendWindowClose(display_, std::stoul(window));
  ExpectCleanExit();
}

// Without options the game keeps the pace it was made for, about 30 passes a
// second, while the player walks and turns; a loose range, for a loaded
// machine (scripts/measure-cpu measures it properly).
TEST_F(WindowTest, PlaysAtThirtyPassesASecondByDefault) {
  StartGame({});
  const std::string window = WaitForWindow();
  Keys(window, {"x"});
  ASSERT_TRUE(WaitFor([&] { return TraceReached("play"); }, kLong)) << "the title did not take the key";
  Xdotool({"keydown", "w"});
  for (int i = 0; i < 10; ++i) {
    Xdotool({"mousemove_relative", "--", "20", "0"});
    std::this_thread::sleep_for(300ms);
  }
  Xdotool({"keyup", "w"});
  std::vector<std::int64_t> ticks;
  for (const std::string& line : Trace()) {
    if (Field(line, "Screen") == "play") ticks.push_back(std::stoll(Field(line, "Tick")));
  }
  ASSERT_GE(ticks.size(), 20u);
  const double seconds = static_cast<double>(ticks.back() - ticks.front()) / (1193182.0 / 65536.0);
  ASSERT_GT(seconds, 2.0);
  const double pace = static_cast<double>(ticks.size() - 1) / seconds;
  EXPECT_GE(pace, 24.0);
  EXPECT_LE(pace, 33.0);
  SendWindowClose(display_, std::stoul(window));
  ExpectCleanExit();
}

// --smooth shows pictures between the passes at the display's rate (Xvfb
// reports none: 60 a second), each distinct while the player walks; without
// it the window shows the passes' own, 30 a second. The window's own count:
// its present log, written when the game is over, holds the time of every
// picture that differed from the one before; the last two seconds of it are
// all walking, the window closed with W still held. A demo recorded
// meanwhile replays headless, without in-betweens, to the same end. Loose
// ranges, for a loaded machine.
class SmoothTest : public WindowTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SmoothTest, ShowsPicturesBetweenThePassesAndTheDemoReplaysWithoutThem) {
  const bool smooth = GetParam();
  const fs::path log = scratch_ / "presents.log";
  const fs::path demo = scratch_ / "walk.demo";
  std::vector<std::string> env = Env();
  env.push_back("SDL_RENDER_DRIVER=software");
  env.push_back("DROSKELM_PRESENT_LOG=" + log.string());
  std::vector<std::string> argv = {DROSKELM_BINARY, "--data", DROSKELM_DATA_DIR, "--seed", kSeed, "--trace", "-",
                                   "--record", demo.string(), "--no-vsync"};
  if (smooth) argv.push_back("--smooth");
  game_ = std::make_unique<Process>(argv, env, scratch_ / "game.out", scratch_ / "game.err");
  const std::string window = WaitForWindow();
  Keys(window, {"x"});
  ASSERT_TRUE(WaitFor([&] { return TraceReached("play"); }, kLong)) << "the title did not take the key";
  Xdotool({"keydown", "w"});
  std::this_thread::sleep_for(2600ms);
  SendWindowClose(display_, std::stoul(window));
  ExpectCleanExit();
  Xdotool({"keyup", "w"});
  std::vector<std::int64_t> shown;
  std::istringstream lines(Slurp(log));
  for (std::string line; std::getline(lines, line);) shown.push_back(std::stoll(line));
  ASSERT_GE(shown.size(), 40u);
  constexpr std::int64_t kSpan = 2'000'000;
  const double rate =
      static_cast<double>(std::count_if(shown.begin(), shown.end(), [&](std::int64_t t) { return t > shown.back() - kSpan; })) /
      (static_cast<double>(kSpan) / 1e6);
  if (smooth) {
    EXPECT_GT(rate, 50.0);
  } else {
    EXPECT_GE(rate, 20.0);
    EXPECT_LE(rate, 36.0);
  }
  const ToolResult replay = RunTool({DROSKELM_BINARY, "--headless", "--playdemo", demo.string(), "--data",
                                     DROSKELM_DATA_DIR},
                                    Environment({"DISPLAY"}, {}), scratch_, kLong);
  EXPECT_EQ(replay.Code, 0) << replay.Err;
}

INSTANTIATE_TEST_SUITE_P(Window, SmoothTest, ::testing::Bool(),
                         [](const auto& p) { return p.param ? std::string("Smooth") : std::string("Plain"); });

// A demo recorded without a pace (the harness's 5 ms a pass) plays back in
// the window at 30 passes a second, far slower than it was recorded, to the
// same end: the player checks the world against the recording throughout.
TEST_F(WindowTest, ADemoRecordedNativeReplaysInTheWindowAtThirty) {
  std::ofstream(scratch_ / "run.script") << "0 key x\n3 text wwwwww\n20 mouse 60\n30 key space\n45 key esc\n46 key x\n";
  const ToolResult rec = RunTool({DROSKELM_BINARY, "--headless", "--data", DROSKELM_DATA_DIR, "--seed", kSeed,
                                  "--script", (scratch_ / "run.script").string(), "--record",
                                  (scratch_ / "native.demo").string()},
                                 Environment({"DISPLAY"}, {}), scratch_, kLong);
  ASSERT_EQ(rec.Code, 0) << rec.Err;
  const auto start = Clock::now();
  const ToolResult watch = RunTool({DROSKELM_BINARY, "--playdemo", (scratch_ / "native.demo").string(), "--data",
                                    DROSKELM_DATA_DIR, "--fps", "30"},
                                   Env(), scratch_, kLong);
  EXPECT_EQ(watch.Code, 0) << watch.Err;
  // 45 passes of play at 30 a second, where the recording's clock took 0.23 s.
  EXPECT_GE(Clock::now() - start, 1400ms);
}

class CloseTest : public WindowTest, public ::testing::WithParamInterface<bool> {};

TEST_P(CloseTest, ClosingTheWindowEndsTheGameWithZero) {
  const bool in_play = GetParam();
  const RgbaImage title = HeadlessFrames(scratch_, "0 key x\n", 1).at(0);
  StartGame({});
  const std::string window = WaitForWindow();
  ExpectPicture(window, title, false, "title");
  if (in_play) {
    Keys(window, {"x"});
    ASSERT_TRUE(WaitFor([&] { return TraceReached("play"); }, kLong));
  }
  SendWindowClose(display_, std::stoul(window));
  ExpectCleanExit();
  EXPECT_EQ(Field(Trace().back(), "Screen"), in_play ? "play" : "title");
}

INSTANTIATE_TEST_SUITE_P(Window, CloseTest, ::testing::Bool(),
                         [](const auto& p) { return std::string(p.param ? "DuringPlay" : "OnTheTitle"); });

// A paused game still ends when its window is closed (0) or by a signal
// (128 + its number), and it shows "PAUSED" over the picture meanwhile.
class PausedEndTest : public WindowTest, public ::testing::WithParamInterface<bool> {};

TEST_P(PausedEndTest, ClosingOrASignalEndsAPausedGame) {
  const bool by_signal = GetParam();
  StartGame({});
  const std::string window = WaitForWindow();
  Keys(window, {"x"});
  ASSERT_TRUE(WaitFor([&] { return TraceReached("play"); }, kLong));
  Keys(window, {"p"});
  std::this_thread::sleep_for(500ms);
  const std::size_t paused_at = Trace().size();
  // The sign: white among the picture's middle rows.
  const RgbaImage grab = Grab(window);
  int white = 0;
  for (int x = 0; x < grab.Width; ++x) {
    const auto* p = &grab.Pixels[(static_cast<std::size_t>(grab.Height / 2) * grab.Width + x) * 4];
    if (p[0] > 200 && p[1] > 200 && p[2] > 200) ++white;
  }
  EXPECT_GT(white, 20) << "no PAUSED sign";
  if (by_signal) {
    ::kill(game_->Pid(), SIGTERM);
    const auto code = game_->Wait(kLong);
    ASSERT_TRUE(code.has_value()) << "the paused game did not end";
    EXPECT_EQ(*code, 128 + SIGTERM);
  } else {
    SendWindowClose(display_, std::stoul(window));
    ExpectCleanExit();
  }
  EXPECT_EQ(Trace().size(), paused_at);
}

INSTANTIATE_TEST_SUITE_P(Window, PausedEndTest, ::testing::Bool(),
                         [](const auto& p) { return std::string(p.param ? "BySignal" : "ByClosing"); });

class ScreenshotTest : public WindowTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ScreenshotTest, F12SavesThePictureAndTheGameNeverSeesIt) {
  const bool raw = GetParam();
  const RgbaImage title = HeadlessFrames(scratch_, "0 key x\n", 1).at(0);
  StartGame(raw ? std::vector<std::string>{"--raw-screenshots"} : std::vector<std::string>{});
  const std::string window = WaitForWindow();
  ExpectPicture(window, title, false, "title");

  const std::string said = "droskelm: screenshot saved as ";
  auto saved = [&] {
    std::vector<fs::path> paths;
    std::stringstream err(Slurp(scratch_ / "game.err"));
    std::string line;
    while (std::getline(err, line)) {
      if (line.rfind(said, 0) == 0) paths.emplace_back(line.substr(said.size()));
    }
    return paths;
  };
  Keys(window, {"F12"});
  ASSERT_TRUE(WaitFor([&] { return saved().size() == 1; }, kLong)) << Slurp(scratch_ / "game.err");
  Keys(window, {"F12"});
  ASSERT_TRUE(WaitFor([&] { return saved().size() == 2; }, kLong)) << Slurp(scratch_ / "game.err");
  // Had F12 reached the game, the title would have ended.
  EXPECT_EQ(Trace().size(), 1u);
  // Standard output carries the trace and nothing else.
  EXPECT_EQ(Slurp(scratch_ / "game.out"), Trace().at(0) + "\n");
  EXPECT_TRUE(TraceReached("title"));

  const auto paths = saved();
  EXPECT_NE(paths[0], paths[1]);
  for (const auto& path : paths) {
    EXPECT_EQ(path.parent_path(), scratch_ / "xdg" / "droskelm" / "screenshots");
    const RgbaImage shot = ReadPng(path);
    const int sx = raw ? 1 : 5, sy = raw ? 1 : 6;
    ASSERT_EQ(shot.Width, 320 * sx);
    ASSERT_EQ(shot.Height, 200 * sy);
    int wrong = 0;
    for (int y = 0; y < shot.Height; ++y) {
      for (int x = 0; x < shot.Width; ++x) {
        const auto* a = &shot.Pixels[(static_cast<std::size_t>(y) * shot.Width + x) * 4];
        const auto* b = &title.Pixels[(static_cast<std::size_t>(y / sy) * 320 + x / sx) * 4];
        if (!std::equal(a, a + 3, b)) ++wrong;
      }
    }
    EXPECT_EQ(wrong, 0) << path;
  }
  SendWindowClose(display_, std::stoul(window));
  ExpectCleanExit(said + paths[0].string() + "\n" + said + paths[1].string() + "\n");
}

INSTANTIATE_TEST_SUITE_P(Window, ScreenshotTest, ::testing::Bool(),
                         [](const auto& p) { return std::string(p.param ? "Raw" : "AspectCorrect"); });

// A recording in the window ended from outside, by a signal or by the X
// server going away, keeps the run up to its last whole frame, marked as cut
// short, and ends with the signal's status (128 + its number) or 1; the
// message is the game's own line, not Xlib's.
class EndedFromOutsideTest : public WindowTest, public ::testing::WithParamInterface<int> {};

TEST_P(EndedFromOutsideTest, TheDemoIsCutShortAndReplaysToTheCut) {
  const int signal = GetParam();  // 0: the display goes away
  const RgbaImage title = HeadlessFrames(scratch_, "0 key x\n", 1).at(0);
  const fs::path demo = scratch_ / "cut.demo";
  // Not ignored here, so not in the game (which keeps ignored signals ignored).
  ::signal(SIGINT, SIG_DFL);
  ::signal(SIGQUIT, SIG_DFL);
  StartGame({"--record", demo.string()});
  const std::string window = WaitForWindow();
  ExpectPicture(window, title, false, "title");
  Keys(window, {"x"});
  ASSERT_TRUE(WaitFor([&] { return TraceReached("play"); }, kLong));
  if (signal != 0) {
    ::kill(game_->Pid(), signal);
  } else {
    xvfb_->Kill();
  }
  const auto code = game_->Wait(kLong);
  ASSERT_TRUE(code.has_value()) << "the game did not end";
  EXPECT_EQ(*code, signal != 0 ? 128 + signal : 1);
  const std::string err = Slurp(scratch_ / "game.err");
  const std::string opening = signal != 0 ? "droskelm: ended by SIG" : "droskelm: the display went away";
  EXPECT_EQ(err.rfind(opening, 0), 0u) << err;
  EXPECT_NE(err.find(demo.string() + " keeps the run up to frame "), std::string::npos) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;

  const ToolResult replay =
      RunTool({DROSKELM_BINARY, "--timedemo", demo.string(), "--data", DROSKELM_DATA_DIR}, Env(), scratch_, kLong);
  EXPECT_EQ(replay.Code, 0) << replay.Err;
  EXPECT_NE(replay.Err.find("the recording was cut short by " +
                            std::string(signal != 0 ? "SIG" : "the loss of its display")),
            std::string::npos)
      << replay.Err;
  // The frames of the trace, less the one whose showing the X server's end
  // broke off (its line was written before it was shown).
  const std::size_t shown = Trace().size();
  const std::size_t pos = replay.Out.find("frames=");
  ASSERT_NE(pos, std::string::npos) << replay.Out;
  const std::size_t replayed = std::stoul(replay.Out.substr(pos + 7));
  EXPECT_TRUE(replayed == shown || (signal == 0 && replayed + 1 == shown)) << replayed << " of " << shown;
}

INSTANTIATE_TEST_SUITE_P(Window, EndedFromOutsideTest, ::testing::Values(SIGTERM, SIGINT, SIGHUP, SIGQUIT, 0),
                         [](const auto& p) {
                           switch (p.param) {
                             case SIGTERM: return std::string("SIGTERM");
                             case SIGINT: return std::string("SIGINT");
                             case SIGHUP: return std::string("SIGHUP");
                             case SIGQUIT: return std::string("SIGQUIT");
                             default: return std::string("DisplayGone");
                           }
                         });

// Without a display the game says so in one line, points to the ways of
// running it without one and ends at once, whether nothing names a display
// or DISPLAY names one that is not there, and with no video driver forced
// (SDL would fall back to drawing into memory, unseen, for ever). File errors
// still come first.
struct NoDisplayCase {
  const char* Name;
  std::vector<std::string> Drop, Add;
};

void PrintTo(const NoDisplayCase& c, std::ostream* os) { *os << c.Name; }

class NoDisplay : public ::testing::TestWithParam<NoDisplayCase> {};

// A display number that no X server of this machine answers.
std::string AbsentDisplay() {
  int n = 4000;
  while (fs::exists("/tmp/.X11-unix/X" + std::to_string(n))) ++n;
  std::string display = ":";
  return display.append(std::to_string(n));
}

TEST_P(NoDisplay, OneLinePointingToHeadlessAndTimedemo) {
  const fs::path scratch = MakeScratch();
  std::vector<std::string> drop = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
  drop.insert(drop.end(), GetParam().Drop.begin(), GetParam().Drop.end());
  std::vector<std::string> add = GetParam().Add;
  // As in the window tests: what D-Bus keeps for itself is not the game's.
  add.insert(add.end(), {"XDG_CONFIG_HOME=" + (scratch / "config").string(), "LSAN_OPTIONS=detect_leaks=0"});
  for (auto& a : add) {
    if (a == "DISPLAY=absent") a = "DISPLAY=" + AbsentDisplay();
  }
  const auto env = Environment(drop, add);
  // Generous: it ends within a second, but a loaded machine may be slow.
  const ToolResult r = RunTool({DROSKELM_BINARY, "--data", DROSKELM_DATA_DIR}, env, scratch, 20s);
  EXPECT_EQ(r.Code, 1);
  EXPECT_EQ(std::count(r.Err.begin(), r.Err.end(), '\n'), 1) << r.Err;
  EXPECT_EQ(r.Err.rfind("droskelm: no display", 0), 0u) << r.Err;
  EXPECT_NE(r.Err.find("--headless"), std::string::npos) << r.Err;
  EXPECT_NE(r.Err.find("--timedemo"), std::string::npos) << r.Err;

  const ToolResult missing = RunTool({DROSKELM_BINARY, "--data", (scratch / "nothing").string()}, env, scratch, 20s);
  EXPECT_EQ(missing.Code, 1);
  EXPECT_EQ(missing.Err.find("display"), std::string::npos) << missing.Err;
  EXPECT_NE(missing.Err.find("nothing"), std::string::npos) << missing.Err;
  fs::remove_all(scratch);
}

INSTANTIATE_TEST_SUITE_P(
    Window, NoDisplay,
    ::testing::Values(NoDisplayCase{"NothingNamesADisplay", {"XDG_RUNTIME_DIR"}, {}},
                      NoDisplayCase{"DisplayNamesNoServer", {}, {"DISPLAY=absent"}},
                      NoDisplayCase{"DisplayNamesNoServerWithARuntimeFolder", {}, {"DISPLAY=absent", "XDG_RUNTIME_DIR=/tmp"}},
                      NoDisplayCase{"X11ForcedWithoutADisplay", {}, {"SDL_VIDEODRIVER=x11"}}),
    [](const auto& p) { return std::string(p.param.Name); });

// What a failing window test keeps for a look leaves the run's temporary
// folder, where TempFolder.NothingLeftBehind would count it as a second
// failure, for the kept folder beside it.
TEST(KeptForALook, AFailedTestsFolderLeavesTheTemporaryFolder) {
  const fs::path scratch = MakeScratch();
  std::ofstream(scratch / "grab.png") << "grab";
  const fs::path kept = KeepForALook(scratch);
  EXPECT_FALSE(fs::exists(scratch));
  EXPECT_EQ(kept, fs::path(DROSKELM_TEST_KEPT) / scratch.filename());
  EXPECT_EQ(Slurp(kept / "grab.png"), "grab");
  fs::remove_all(kept);
}

// A driver that shows nothing is still the player's to choose by name: the
// game then runs, unseen, until it is stopped.
TEST(NoDisplayChosen, OffscreenDriverNamedByThePlayerIsTaken) {
  const fs::path scratch = MakeScratch();
  const auto env = Environment({"DISPLAY", "WAYLAND_DISPLAY"},
                               {"SDL_VIDEODRIVER=offscreen", "XDG_CONFIG_HOME=" + (scratch / "config").string(),
                                "LSAN_OPTIONS=detect_leaks=0"});
  Process game({DROSKELM_BINARY, "--data", DROSKELM_DATA_DIR}, env, scratch / "game.out", scratch / "game.err");
  // On the title screen it waits for a key that cannot come.
  EXPECT_FALSE(game.Wait(3s).has_value()) << Slurp(scratch / "game.err");
  game.Kill();
  EXPECT_EQ(Slurp(scratch / "game.err").find("no display"), std::string::npos);
  fs::remove_all(scratch);
}

}  // namespace
}  // namespace dk::e2e

// ---- Xlib, out of the way of the test macros ----
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace dk::e2e {

namespace {
// A window that has just gone away is an answer here, not a reason for
// Xlib's default handler to end the test program.
::Display* OpenDisplay(const std::string& display) {
  static const auto previous = XSetErrorHandler([](::Display*, XErrorEvent*) { return 0; });
  (void)previous;
  return XOpenDisplay(display.c_str());
}
}  // namespace

// What a window manager sends when the player clicks the close button.
void SendWindowClose(const std::string& display, unsigned long window) {
  ::Display* d = OpenDisplay(display);
  if (d == nullptr) throw std::runtime_error("cannot open display " + display);
  XEvent ev;
  std::memset(&ev, 0, sizeof ev);
  ev.xclient.type = ClientMessage;
  ev.xclient.window = window;
  ev.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  ev.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, window, False, NoEventMask, &ev);
  XSync(d, False);
  XCloseDisplay(d);
}

void FocusNothing(const std::string& display) {
  ::Display* d = OpenDisplay(display);
  if (d == nullptr) throw std::runtime_error("cannot open display " + display);
  XSetInputFocus(d, None, RevertToNone, CurrentTime);
  XSync(d, False);
  XCloseDisplay(d);
}

bool WindowManagerRunning(const std::string& display) {
  ::Display* d = OpenDisplay(display);
  if (d == nullptr) return false;
  bool running = false;
  const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", True);
  if (check != None) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, XDefaultRootWindow(d), check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after,
                           &data) == Success &&
        data != nullptr) {
      running = count == 1;
      XFree(data);
    }
  }
  XCloseDisplay(d);
  return running;
}

RgbaImage GrabWindow(const std::string& display, unsigned long window) {
  ::Display* d = OpenDisplay(display);
  if (d == nullptr) throw std::runtime_error("cannot open display " + display);
  RgbaImage out;
  XWindowAttributes a;
  ::Window root = XDefaultRootWindow(d), child = 0;
  int x = 0, y = 0;
  if (XGetWindowAttributes(d, window, &a) != 0 && a.map_state == IsViewable &&
      XTranslateCoordinates(d, window, root, 0, 0, &x, &y, &child) != 0) {
    // The part of the window on the screen, read from the screen itself.
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int x1 = std::min(x + a.width, XDisplayWidth(d, XDefaultScreen(d)));
    const int y1 = std::min(y + a.height, XDisplayHeight(d, XDefaultScreen(d)));
    if (x1 > x0 && y1 > y0) {
      if (XImage* im = XGetImage(d, root, x0, y0, static_cast<unsigned>(x1 - x0), static_cast<unsigned>(y1 - y0),
                                 XAllPlanes(), ZPixmap)) {
        auto shift = [](unsigned long mask) {
          int n = 0;
          while (mask != 0 && (mask & 1) == 0) {
            mask >>= 1;
            ++n;
          }
          return n;
        };
        const int rs = shift(im->red_mask), gs = shift(im->green_mask), bs = shift(im->blue_mask);
        out.Width = x1 - x0;
        out.Height = y1 - y0;
        out.Pixels.resize(static_cast<std::size_t>(out.Width) * out.Height * 4);
        for (int j = 0; j < out.Height; ++j) {
          for (int i = 0; i < out.Width; ++i) {
            const unsigned long p = XGetPixel(im, i, j);
            std::uint8_t* q = &out.Pixels[(static_cast<std::size_t>(j) * out.Width + i) * 4];
            q[0] = static_cast<std::uint8_t>((p & im->red_mask) >> rs);
            q[1] = static_cast<std::uint8_t>((p & im->green_mask) >> gs);
            q[2] = static_cast<std::uint8_t>((p & im->blue_mask) >> bs);
            q[3] = 255;
          }
        }
        XDestroyImage(im);
      }
    }
  }
  XCloseDisplay(d);
  return out;
}

}  // namespace dk::e2e
