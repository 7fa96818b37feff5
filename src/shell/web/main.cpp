// droskelm in the browser: the page calls these functions (through Asyncify,
// so each returns a promise) instead of a command line. The wrappers are the
// desktop's:
//   play:      [DemoRecorder ->] [Overlays ->] ScreenReport -> web platform
//   replay:    [Overlays ->] ScreenReport -> FrameTimer -> DemoPlayer -> web platform,
//              or the timing screen for a timedemo
// The frame pace lives in the web platform, below the recorder and the player,
// as in the window.
// Every message the desktop prints on standard error goes to the page's
// Module.onMessage as the same one line; the end of a run goes to
// Module.onRunEnd(exit code, final world checksum in hex); the desktop's two
// "timedemo: ..." lines, and a third of the browser's turns, to
// Module.onTiming.
#include <emscripten.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/files.h"
#include "base/hex.h"
#include "platform/demo/demo_format.h"
#include "platform/demo/demo_player.h"
#include "platform/demo/demo_recorder.h"
#include "platform/headless/headless_platform.h"
#include "platform/web/canvas_picture.h"
#include "platform/web/web_platform.h"
#include "shell/clock_seed.h"
#include "shell/demo_runs.h"
#include "shell/frame_timer.h"
#include "shell/pass_timer.h"
#include "shell/game.h"
#include "shell/in_between.h"
#include "shell/median.h"
#include "shell/on_off.h"
#include "shell/overlays.h"
#include "shell/world_checksum.h"
#include "world/data_files.h"

// clang-format off
EM_JS(void, dk_web_message, (const char* text), {
  const line = UTF8ToString(text);
  if (Module.onMessage) Module.onMessage(line); else console.error(line);
});
EM_JS(void, dk_web_run_end, (int code, const char* checksum), {
  if (Module.onRunEnd) Module.onRunEnd(code, UTF8ToString(checksum));
});
EM_JS(void, dk_web_timing, (const char* line), {
  if (Module.onTiming) Module.onTiming(UTF8ToString(line));
});
EM_JS(void, dk_web_screen, (const char* screen, double frames), {
  if (Module.onScreen) Module.onScreen(UTF8ToString(screen), frames);
});
// clang-format on

namespace {

void Message(const std::string& text) { dk_web_message(("droskelm: " + text).c_str()); }

// Tells the page which screen is up and how many frames were shown, so it
// can say what the keys do now (and its tests can follow the run).
class ScreenReport : public dk::PlatformWrapper {
 public:
  ScreenReport(dk::Platform& inner, const dk::Session& session) : PlatformWrapper(inner), session_(session) {}

  void ShowScreen(const std::uint8_t* pixels) override {
    ++frames_;
    Report();
    Inner().ShowScreen(pixels);
  }
  void SetVideoMode(std::int32_t mode) override {
    Inner().SetVideoMode(mode);
    Report();
  }

 private:
  void Report() { dk_web_screen(dk::ScreenName(session_.Current), static_cast<double>(frames_)); }

  const dk::Session& session_;
  std::int64_t frames_ = 0;
};

// The screen of a timing replay: the headless platform's virtual clock, so the
// run costs only its work, with the picture put into the canvas and a yield
// to the browser about every 50 ms, so that the page stays alive. The
// browser's turn (at least 4 ms: its timers wait that long once they nest) is
// the timing's, not the game's: it is taken out of the pass it falls in, and
// counted on a line of its own. Putting the picture stays in the pass. With
// `in_betweens` (Smooth) every pass's wait draws the one picture between
// the passes that a 60 Hz display shows at 30 passes a second, half way, so
// that the times hold its cost.
class TimingScreen : public dk::PlatformWrapper {
 public:
  static constexpr double kYieldEveryMs = 50;

  TimingScreen(dk::InBetweens* in_betweens, dk::PassTimer& passes)
      : PlatformWrapper(headless_), picture_(dk::WebOptions{}.Canvas), passes_(passes),
        last_yield_ms_(emscripten_get_now()) {
    if (in_betweens == nullptr) return;
    headless_.SetOnPassWait([in_betweens](std::int64_t, std::int64_t) {
      if (in_betweens->Ready()) in_betweens->Draw(dk::Real(1) / dk::Real(2));
    });
  }

  void SetDacColours(const dk::DacColours& colours) override {
    picture_.SetPalette(colours);
    Inner().SetDacColours(colours);
  }
  void ShowScreen(const std::uint8_t* pixels) override {
    Inner().ShowScreen(pixels);
    if (emscripten_get_now() - last_yield_ms_ < kYieldEveryMs) return;
    picture_.Put(pixels);
    const auto start = dk::PassTimer::Clock::now();
    dk::YieldToBrowser(0);
    const auto spent = dk::PassTimer::Clock::now() - start;
    passes_.Exclude(spent);
    yields_ms_.push_back(std::chrono::duration<double, std::milli>(spent).count());
    last_yield_ms_ = emscripten_get_now();
  }

  // "timedemo: yields=N median_ms=M worst_ms=W total_ms=T": the browser's
  // turns, taken out of the passes.
  std::string YieldTimes() const {
    double total = 0;
    for (const double ms : yields_ms_) total += ms;
    const double worst = yields_ms_.empty() ? 0 : *std::max_element(yields_ms_.begin(), yields_ms_.end());
    char line[128];
    std::snprintf(line, sizeof line, "timedemo: yields=%zu median_ms=%.3f worst_ms=%.3f total_ms=%.3f", yields_ms_.size(),
                  dk::MedianOf(yields_ms_), worst, total);
    return line;
  }

 private:
  dk::HeadlessPlatform headless_;
  dk::CanvasPicture picture_;
  dk::PassTimer& passes_;
  double last_yield_ms_;
  std::vector<double> yields_ms_;
};

// Sets `out` to the world's checksum when the run is over, however it ended.
class FinalChecksum {
 public:
  FinalChecksum(const dk::World& world, std::uint64_t& out) : world_(world), out_(out) {}
  ~FinalChecksum() { out_ = dk::WorldChecksum(world_); }
  FinalChecksum(const FinalChecksum&) = delete;
  FinalChecksum& operator=(const FinalChecksum&) = delete;

 private:
  const dk::World& world_;
  std::uint64_t& out_;
};

// Runs `run`, reports how it ended, and returns the exit code, as the
// desktop's main does.
template <typename Run>
int Guarded(Run&& run) {
  dk::ClearWebStop();
  std::uint64_t checksum = 0;
  int code = 1;
  try {
    code = run(checksum);
  } catch (const dk::PlatformQuit& quit) {
    if (!quit.Message().empty()) Message(quit.Message());
    code = quit.ExitCode();
  } catch (const std::exception& e) {
    Message(e.what());
    code = 1;
  }
  dk_web_run_end(code, dk::Hex(checksum).c_str());
  return code;
}

// The player's demo, which the page keeps at a path of its own so that no
// name the player's file may have clashes with the page's files (a demo
// named "data" beside the data folder): read from `path`, named `name` in
// every message, as the player knows it.
dk::Demo LoadPlayersDemo(const std::string& path, const std::string& name) {
  auto renamed = [&](const std::string& message) {
    return message.rfind(path + ":", 0) == 0 ? name + message.substr(path.size()) : message;
  };
  try {
    return dk::LoadDemo(path);
  } catch (const dk::DemoError& e) {
    throw dk::DemoError(renamed(e.what()));
  } catch (const dk::LoadError& e) {
    throw dk::LoadError(renamed(e.what()));
  }
}

// The page's picture settings, a "name=value" a line, named and valued as
// in the window's settings file: flash (full, reduced), map-markers,
// map-backdrop, map-north-up (true, false, 1, 0) and hud (plain, outlined).
dk::OverlayOptions PageOverlays(const std::string& settings) {
  dk::OverlayOptions o;
  std::istringstream lines(settings);
  for (std::string line; std::getline(lines, line);) {
    const auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string name = line.substr(0, eq);
    const std::string value = line.substr(eq + 1);
    auto pick = [&](bool& target, const char* on, const char* off) {
      if (value != on && value != off) {
        throw dk::LoadError("the page's settings: " + name + ": \"" + value + "\" is neither " + on + " nor " + off);
      }
      target = value == on;
    };
    auto on_off = [&](bool& target) {
      if (!dk::IsOnOffWord(value)) {
        throw dk::LoadError("the page's settings: " + name + ": \"" + value + "\" is not true, false, 1 or 0");
      }
      target = dk::IsOnWord(value);
    };
    if (name == "flash") {
      pick(o.ReducedFlash, "reduced", "full");
    } else if (name == "hud") {
      pick(o.HudOutlined, "outlined", "plain");
    } else if (name == "map-markers") {
      on_off(o.MapMarkers);
    } else if (name == "map-backdrop") {
      on_off(o.MapBackdrop);
    } else if (name == "map-north-up") {
      on_off(o.MapNorthUp);
    } else {
      throw dk::LoadError("the page's settings: unknown setting \"" + name + "\"");
    }
  }
  return o;
}

// The overlays of `settings` over `inner`, where there are any, and the
// in-betweens (none without --smooth) shown through them.
std::unique_ptr<dk::Overlays> MakeOverlays(dk::Platform& inner, const dk::World& world, dk::Session& session,
                                           const char* settings, dk::PicturesForAHost* in_betweens) {
  const dk::OverlayOptions options = PageOverlays(settings);
  if (!options.Any()) return nullptr;
  auto overlays = std::make_unique<dk::Overlays>(inner, world, session, options);
  if (in_betweens != nullptr) in_betweens->ShowThrough(overlays.get());
  return overlays;
}

}  // namespace

extern "C" {

// A game on the files in `data_dir`. With `record_path` not empty the run is
// recorded and its demo written there at the end. `seed` 0: from the clock.
// `passes_per_second`: the frame pace, 0 for none; `shown`: what is
// composed over the game's pictures (PageOverlays), "flash=reduced" for the
// hurt flash at most once in kReducedFlashTicks ticks.
// `controls`: the player's controls, a "name=value" a line, as the window's
// settings file has them (keys, keyboard, and the actions' keys). `smooth`:
// pictures between the passes at every animation frame of the browser.
EMSCRIPTEN_KEEPALIVE int droskelm_play(const char* data_dir, const char* record_path, double seed,
                                       int passes_per_second, const char* shown, const char* controls, int smooth) {
  return Guarded([&](std::uint64_t& checksum) {
    dk::Session session;
    session.Data = dk::DataDir(data_dir);
    session.Seed = seed > 0 ? static_cast<std::uint64_t>(seed) : dk::ClockSeed();
    const std::string record = record_path;
    std::vector<std::uint64_t> sums;
    std::unique_ptr<dk::DemoFileOutput> demo_file;
    if (!record.empty()) {
      sums = dk::DemoDataSums(session.Data);
      demo_file = std::make_unique<dk::DemoFileOutput>(record);
    }
    dk::WebOptions web_options;
    web_options.PassesPerSecond = passes_per_second;
    std::istringstream lines(controls);
    for (std::string line; std::getline(lines, line);) {
      const auto eq = line.find('=');
      if (eq == std::string::npos) continue;
      try {
        dk::SetWebControl(web_options, line.substr(0, eq), line.substr(eq + 1));
      } catch (const std::invalid_argument& e) {
        throw dk::LoadError("the page's address: " + line.substr(0, eq) + ": " + e.what());
      }
    }
    auto world = std::make_unique<dk::World>();
    const auto pictures = smooth ? std::make_unique<dk::PicturesForAHost>(*world, session) : nullptr;
    web_options.Smooth = pictures != nullptr;
    web_options.Pictures = pictures.get();
    auto web = dk::MakeWebPlatform(web_options);
    ScreenReport report(*web, session);
    const auto overlays = MakeOverlays(report, *world, session, shown, pictures.get());
    dk::Platform& game = overlays ? static_cast<dk::Platform&>(*overlays) : report;
    const FinalChecksum final_checksum(*world, checksum);
    if (record.empty()) return dk::RunGame(*world, game, session);
    dk::RecordedRun recording(*world, game, session, std::move(sums), *demo_file);
    return dk::RunGameThenFinish(*world, recording.Game(), session, [&] { return recording.Write(); });
  });
}

// Replays the demo at `demo_path`, which messages call `demo_name`, on the
// files in `data_dir`: at its recorded pace, or with `timing` as fast as it
// goes, reporting the desktop's "timedemo: ..." lines. `shown` and `smooth`
// as for droskelm_play; a timing with `smooth` draws a picture between every
// two passes (TimingScreen).
EMSCRIPTEN_KEEPALIVE int droskelm_replay(const char* data_dir, const char* demo_path, const char* demo_name, int timing,
                                         const char* shown, int smooth) {
  return Guarded([&](std::uint64_t& checksum) {
    const std::string file = demo_name;
    const dk::Demo demo = LoadPlayersDemo(demo_path, file);
    dk::Session session;
    session.Data = dk::DataDir(data_dir);
    session.Seed = demo.Seed;
    // The page has no --data: its player loads other files with its button.
    dk::CheckDemoDataFolder(demo, file, session.Data, "load the Map.Txt and textures it was recorded on");

    auto world = std::make_unique<dk::World>();
    const auto pictures = smooth && !timing ? std::make_unique<dk::PicturesForAHost>(*world, session) : nullptr;
    const auto timed_pictures = smooth && timing ? std::make_unique<dk::InBetweens>(*world, session) : nullptr;
    dk::PassTimer passes;
    TimingScreen* timing_screen = nullptr;
    std::unique_ptr<dk::Platform> screen;
    if (timing) {
      auto made = std::make_unique<TimingScreen>(timed_pictures.get(), passes);
      timing_screen = made.get();
      screen = std::move(made);
    } else {
      dk::WebOptions web_options;
      web_options.Smooth = pictures != nullptr;
      web_options.Pictures = pictures.get();
      screen = dk::MakeWebPlatform(web_options);
    }
    const FinalChecksum final_checksum(*world, checksum);
    dk::DemoPlayerOptions options;
    options.Name = file;
    options.Pace = timing == 0;
    dk::DemoPlayer player(demo, *screen, options);
    dk::WatchReplay(player, *world, session, timing ? &passes : nullptr);
    dk::FrameTimer timer(player);
    ScreenReport report(timer, session);
    const auto overlays = MakeOverlays(report, *world, session, shown, pictures.get());
    dk::Platform& game = overlays ? static_cast<dk::Platform&>(*overlays) : report;

    timer.Start();
    const int code = dk::RunGame(*world, game, session);
    timer.Stop();
    player.Finish(dk::WorldChecksum(*world));
    if (timing) {
      dk_web_timing((dk::FormatFrameTimes(timer.Times()) + "\n" + dk::FormatPassTimes(passes.Times()) + "\n" +
                     timing_screen->YieldTimes())
                        .c_str());
    }
    return code;
  });
}

// Ends the running game through its shut-down at its next wait or picture.
EMSCRIPTEN_KEEPALIVE void droskelm_stop() { dk::RequestWebStop(); }

// The page's touch controls: a control down or up, a drag turning.
EMSCRIPTEN_KEEPALIVE void droskelm_touch_key(int control, int down) { dk::WebTouchKey(control, down != 0); }
EMSCRIPTEN_KEEPALIVE void droskelm_touch_turn(int units) { dk::WebTouchTurn(units); }

}  // extern "C"
