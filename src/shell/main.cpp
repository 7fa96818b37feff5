// droskelm: the entry point. Picks the platform the command line asks for,
// wraps it for frame dumps, traces and demos, and runs the game.
//
// The wrappers, outermost first (the game talks to the first):
//   play:      EndSignalWatch -> [Overlays] -> FrameOutput -> window or headless platform
//   record:    EndSignalWatch -> DemoRecorder -> [Overlays] -> FrameOutput -> window or headless platform
//   replay:    EndSignalWatch -> [Overlays] -> FrameOutput -> FrameTimer -> DemoPlayer -> window or headless screen
// The recorder sits outside the frame output so that it also writes down a
// run ended by the frame limit, and replays end at the same call. Either way
// the frame output sees exactly the calls the game makes, and the pictures
// the screen gets. The frame pace lives in the window or headless platform,
// below the demo recorder and player: a demo holds the same calls at any pace.
// The watch, outside all of them, ends the run at the first call after a
// signal to end; the recorder then never sees that call, and the demo is cut
// before it.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/end_signals.h"
#include "base/os.h"
#include "base/output_file.h"
#include "platform/demo/demo.h"
#include "platform/headless/headless_platform.h"
#include "platform/headless/script.h"
#include "platform/pc/emulated_pc.h"
#include "platform/sdl/sdl_platform.h"
#include "shell/cli.h"
#include "shell/clock_seed.h"
#include "shell/demo_runs.h"
#include "shell/end_signal_watch.h"
#include "shell/frame_output.h"
#include "shell/frame_timer.h"
#include "shell/game.h"
#include "shell/in_between.h"
#include "shell/outputs.h"
#include "shell/pass_timer.h"
#include "shell/hurt_rumble.h"
#include "shell/overlays.h"
#include "shell/world_checksum.h"
#include "world/data_files.h"
#include "world/textures.h"

namespace {

namespace fs = std::filesystem;

dk::FrameOutputOptions FrameOutputFor(const dk::RunOptions& options, std::int64_t max_frames) {
  dk::FrameOutputOptions out;
  out.DumpFramesDir = options.DumpFrames;
  out.TraceFile = options.Trace;
  out.MaxFrames = max_frames;
  return out;
}


// The headless platform with `script`, and the window, at the run's pace.
std::unique_ptr<dk::HeadlessPlatform> MakeHeadless(const dk::RunOptions& options,
                                                   std::vector<dk::ScriptEvent> script = {}) {
  auto headless = std::make_unique<dk::HeadlessPlatform>(std::move(script));
  headless->SetPace(dk::FramePace(options.PassesPerSecond()));
  return headless;
}

// --smooth in the window: the pictures between passes, drawn when the
// window asks from its pass wait. The window shows them below every wrapper:
// the frame output, the recorder and the game never see them.
std::unique_ptr<dk::PicturesForAHost> MakeWindowPictures(const dk::RunOptions& options, const dk::World& world,
                                                         dk::Session& session) {
  if (!options.Sdl.Smooth || !options.OpensWindow()) return nullptr;
  return std::make_unique<dk::PicturesForAHost>(world, session);
}

std::unique_ptr<dk::Platform> MakeWindow(const dk::RunOptions& options, dk::PicturesBetweenPasses* pictures) {
#if defined(DROSKELM_HAVE_SDL)
  dk::SdlOptions sdl = options.Sdl;
  sdl.PassesPerSecond = options.PassesPerSecond();
  sdl.Pictures = pictures;
  if (options.PresentLog) sdl.PresentLog = *options.PresentLog;
  return dk::MakeSdlPlatform(sdl);
#else
  // A build without SDL2 (-DDROSKELM_SDL=OFF) has every headless run, but no window to play or watch in.
  (void)options;
  (void)pictures;
  throw dk::LoadError("this build has no window (it was built without SDL2): use --headless or --timedemo");
#endif
}

// With --flash reduced, --hud outlined or a map option, the overlays that
// the game's pictures pass on their way to the frame output (and the
// window's in-betweens with them); none otherwise.
std::unique_ptr<dk::Overlays> MakeOverlays(const dk::RunOptions& options, dk::FrameOutput& output,
                                           const dk::World& world, dk::Session& session,
                                           dk::PicturesForAHost* window_pictures) {
  if (!options.Overlays().Any()) return nullptr;
  auto overlays = std::make_unique<dk::Overlays>(output, world, session, options.Overlays());
  if (window_pictures != nullptr) window_pictures->ShowThrough(overlays.get());
  return overlays;
}

// --smooth N: in every pass's wait the harness draws N pictures, at 0, 1/N,
// ... of the way from the last pass but one to the last, turned by the
// script's mouse motion the game has not taken yet, and the frame
// output writes them. Neither the game nor the wrappers above the headless
// platform see them.
std::unique_ptr<dk::InBetweens> DrawInBetweens(const dk::RunOptions& options, dk::Platform& base,
                                               dk::FrameOutput& output, dk::Overlays* overlays,
                                               const dk::World& world, dk::Session& session) {
  auto* headless = dynamic_cast<dk::HeadlessPlatform*>(&base);
  if (options.Smooth == 0 || headless == nullptr) return nullptr;
  auto in_betweens = std::make_unique<dk::InBetweens>(world, session);
  headless->SetOnPassWait(
      [n = options.Smooth, &output, overlays, headless, pictures = in_betweens.get()](std::int64_t, std::int64_t) {
        if (!pictures->Ready()) return;
        for (int k = 1; k <= n; ++k) {
          output.DumpInBetween(
              dk::ShownInBetween(*pictures, overlays, dk::Real(k - 1) / dk::Real(n), headless->MouseX()), k);
        }
      });
  return in_betweens;
}

std::unique_ptr<dk::Platform> MakeBase(const dk::RunOptions& options, const dk::Session& session,
                                       dk::PicturesBetweenPasses* pictures) {
  if (options.Headless) {
    std::vector<dk::ScriptEvent> script;
    if (options.Script) script = dk::LoadScript(*options.Script);
    auto headless = MakeHeadless(options, std::move(script));
    // The end sequence waits for Esc: without a frame limit, a script that
    // has run out there would keep the run going for ever.
    if (options.MaxFrames == 0) {
      headless->SetWaitsForKey([&session] { return session.Current == dk::Screen::Ending; });
    }
    return headless;
  }
  return MakeWindow(options, pictures);
}

// Clears the last words on every way out of the scope that set them.
struct LastWordsScope {
  explicit LastWordsScope(std::function<std::string()> words) { dk::SetLastWords(std::move(words)); }
  ~LastWordsScope() { dk::SetLastWords(nullptr); }
  LastWordsScope(const LastWordsScope&) = delete;
  LastWordsScope& operator=(const LastWordsScope&) = delete;
};

int Play(const dk::RunOptions& options) {
  dk::Session session;
  session.Data = dk::FindDataDir(options.Data);
  session.Seed = options.Seed ? *options.Seed : dk::ClockSeed();
  dk::CheckOutputs(options, session.Data);

  std::vector<std::uint64_t> sums;
  std::unique_ptr<dk::DemoFileOutput> demo_file;
  if (options.Record) {
    sums = dk::DemoDataSums(session.Data);
    demo_file = std::make_unique<dk::DemoFileOutput>(*options.Record);
  }
  auto world = std::make_unique<dk::World>();
  const auto window_pictures = MakeWindowPictures(options, *world, session);
  std::unique_ptr<dk::Platform> base = MakeBase(options, session, window_pictures.get());
  // A hurt rumbles the window's game controller, beside the platform calls.
  std::unique_ptr<dk::HurtRumble> rumble;
  if (auto* pc = dynamic_cast<dk::EmulatedPc*>(base.get()); pc != nullptr && options.Rumbles()) {
    rumble = std::make_unique<dk::HurtRumble>(*world, session, [pc](std::int32_t ms) { pc->Rumble(ms); });
  }
  dk::FrameOutput output(*base, *world, session, FrameOutputFor(options, options.MaxFrames));
  const auto overlays = MakeOverlays(options, output, *world, session, window_pictures.get());
  const auto in_betweens = DrawInBetweens(options, *base, output, overlays.get(), *world, session);
  dk::Platform* game_side = overlays ? static_cast<dk::Platform*>(overlays.get()) : &output;
  std::optional<dk::RecordedRun> recording;
  if (demo_file) {
    recording.emplace(*world, *game_side, session, std::move(sums), *demo_file);
    game_side = &recording->Game();
  }
  dk::EndSignalWatch watch(*game_side);

  // The outputs of a run that ended, however it ended: the trace as far as
  // it goes; the demo whole or, for a run ended from outside, cut short at
  // the call where it ended (then what was kept, in words).
  auto cut_here = [&](int end_signal) {
    if (recording) recording->CutHere(end_signal);
  };
  watch.SetOnEnd(cut_here);
  // A trace or picture that cannot be written because its reader went away
  // or the file size limit was reached ends the run as the signal would
  // have: the demo keeps the run up to the call that failed.
  output.SetOnWriteFailure([&](int error) {
    if (const int signal = dk::SignalOfWriteError(error)) cut_here(signal);
  });
  auto finish = [&]() -> std::string {
    output.Finish();
    return recording ? recording->Write() : std::string();
  };
  // The display went away: the game is inside a platform call, and never
  // comes out of it.
  const LastWordsScope lost_display([&] {
    cut_here(0);
    return finish();
  });
  return dk::RunGameThenFinish(*world, watch, session, finish);
}

int Replay(const dk::RunOptions& options) {
  const bool timing = options.TimeDemo.has_value();
  const fs::path file = timing ? *options.TimeDemo : *options.PlayDemo;
  const dk::Demo demo = dk::LoadDemo(file);

  dk::Session session;
  session.Data = dk::FindDataDir(options.Data);
  session.Seed = demo.Seed;
  dk::CheckOutputs(options, session.Data);
  dk::CheckDemoDataFolder(demo, file, session.Data);

  // The screen: the window to watch in, or the headless one, whose clock is
  // virtual so that every delay costs nothing.
  auto world = std::make_unique<dk::World>();
  const auto window_pictures = MakeWindowPictures(options, *world, session);
  std::unique_ptr<dk::Platform> screen;
  if (!options.OpensWindow()) {
    screen = MakeHeadless(options);
  } else {
    screen = MakeWindow(options, window_pictures.get());
  }
  dk::DemoPlayerOptions player_options;
  player_options.Name = dk::Utf8OfPath(file);
  player_options.Pace = !timing;
  player_options.MaxFrames = options.MaxFrames;
  dk::DemoPlayer player(demo, *screen, player_options);
  dk::PassTimer passes;
  dk::WatchReplay(player, *world, session, timing ? &passes : nullptr);
  dk::FrameTimer timer(player);
  dk::FrameOutput output(timer, *world, session, FrameOutputFor(options, 0));
  const auto overlays = MakeOverlays(options, output, *world, session, window_pictures.get());
  dk::EndSignalWatch watch(overlays ? static_cast<dk::Platform&>(*overlays) : output);
  const LastWordsScope lost_display([&] {
    output.Finish();
    return std::string();
  });

  timer.Start();
  int code = 0;
  try {
    code = dk::RunGame(*world, watch, session);
  } catch (const dk::PlatformQuit&) {
    // Interrupted, or the replay left the recording: the trace shows how far
    // it went.
    output.Finish();
    throw;
  }
  timer.Stop();
  output.Finish();
  player.Finish(dk::WorldChecksum(*world));
  if (player.ReachedCut()) {
    const std::string by = demo.EndSignal != 0 ? dk::SignalName(demo.EndSignal) : "the loss of its display";
    std::cerr << "droskelm: " << dk::Utf8OfPath(file) << ": the recording was cut short by " << by << " after frame "
              << demo.Frames << "; the replay agrees with it up to there\n";
  }
  if (timing) {
    std::cout << dk::FormatFrameTimes(timer.Times()) << "\n" << dk::FormatPassTimes(passes.Times()) << std::endl;
    if (!std::cout) {
      const int err = errno;
      throw dk::OutputError(std::string("standard output: cannot write the timedemo line (") + std::strerror(err) +
                            ")");
    }
  }
  return code;
}

int Run(const dk::RunOptions& options) {
  if (options.PlayDemo || options.TimeDemo) return Replay(options);
  return Play(options);
}

}  // namespace

int main(int argc, char** argv) {
  // The arguments as UTF-8, as every path inside the game is.
  dk::UseUtf8Arguments(argc, argv);
  // The reals round to 64 significand bits, whatever the runtime set.
  dk::UseExtendedPrecision();
  if (!dk::OpenClosedStandardStreams()) {
    // Said where standard error still leads somewhere.
    std::cerr << "droskelm: cannot open /dev/null in place of a closed standard input, output or error\n";
    return 1;
  }
  dk::RunOptions options;
  switch (dk::ParseCommandLine(argc, argv, &options)) {
    case dk::ParseOutcome::ExitOk: return 0;
    case dk::ParseOutcome::ExitError: return 1;
    case dk::ParseOutcome::Run: break;
  }
  // The window's tests have it count the pictures it shows.
  if (const char* log = std::getenv("DROSKELM_PRESENT_LOG"); log != nullptr && *log != '\0' && options.OpensWindow()) {
    options.PresentLog = dk::PathFromUtf8(log);
  }
  dk::CatchEndSignals();
  try {
    return Run(options);
  } catch (const dk::PlatformQuit& quit) {
    if (!quit.Message().empty()) std::cerr << "droskelm: " << quit.Message() << "\n";
    return quit.ExitCode();
  } catch (const std::exception& e) {
    std::cerr << "droskelm: " << e.what() << "\n";
    return 1;
  }
}
