// droskelm: the entry point. Picks the platform the command line asks for,
// wraps it for frame dumps, traces and demos, and runs the game.
//
// The wrappers, outermost first (the game talks to the first):
//   play:      FrameOutput -> window or headless platform
//   record:    DemoRecorder -> FrameOutput -> window or headless platform
//   replay:    FrameOutput -> FrameTimer -> DemoPlayer -> window or headless screen
// The recorder sits outside the frame output so that it also writes down a
// run ended by the frame limit, and replays end at the same call. Either way
// the frame output sees exactly the calls the game makes.
#include <chrono>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "platform/demo/demo.h"
#include "platform/headless/headless_platform.h"
#include "platform/headless/script.h"
#include "platform/sdl/sdl_platform.h"
#include "shell/cli.h"
#include "shell/frame_output.h"
#include "shell/frame_timer.h"
#include "shell/game.h"
#include "shell/world_checksum.h"
#include "world/data_checksum.h"
#include "world/data_files.h"

namespace {

namespace fs = std::filesystem;

std::uint64_t ClockSeed() {
  return static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()) ^
         static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

dk::FrameOutputOptions FrameOutputFor(const dk::RunOptions& options, std::int64_t max_frames) {
  dk::FrameOutputOptions out;
  out.DumpFramesDir = options.DumpFrames;
  out.TraceFile = options.Trace;
  out.MaxFrames = max_frames;
  return out;
}

std::vector<std::uint64_t> SumValues(const std::vector<dk::DataFileSum>& sums) {
  std::vector<std::uint64_t> values;
  for (const auto& s : sums) values.push_back(s.Sum);
  return values;
}

std::unique_ptr<dk::Platform> MakeBase(const dk::RunOptions& options, const dk::Session& session) {
  if (options.Headless) {
    std::vector<dk::ScriptEvent> script;
    if (options.Script) script = dk::LoadScript(*options.Script);
    auto headless = std::make_unique<dk::HeadlessPlatform>(std::move(script));
    // The end sequence waits for Esc: without a frame limit, a script that
    // has run out there would keep the run going for ever.
    if (options.MaxFrames == 0) {
      headless->SetWaitsForKey([&session] { return session.Current == dk::Screen::Ending; });
    }
    return headless;
  }
  return dk::MakeSdlPlatform(options.Sdl);
}

int Play(const dk::RunOptions& options) {
  dk::Session session;
  session.Data = dk::FindDataDir(options.Data);
  session.Seed = options.Seed ? *options.Seed : ClockSeed();

  std::vector<std::uint64_t> sums;
  std::unique_ptr<dk::DemoFileOutput> demo_file;
  if (options.Record) {
    sums = SumValues(dk::DataFileSums(session.Data));
    demo_file = std::make_unique<dk::DemoFileOutput>(*options.Record);
  }
  std::unique_ptr<dk::Platform> base = MakeBase(options, session);
  auto world = std::make_unique<dk::World>();
  dk::FrameOutput output(*base, *world, session, FrameOutputFor(options, options.MaxFrames));
  if (!demo_file) return dk::RunGame(*world, output, session);

  dk::DemoRecorder recorder(output, session.Seed, std::move(sums));
  recorder.SetSyncChecksum([&world] { return dk::WorldChecksum(*world); });
  int code = 0;
  try {
    code = dk::RunGame(*world, recorder, session);
  } catch (const dk::PlatformQuit&) {
    // The run ended with a message (the script ran out): keep what it did.
    demo_file->Write(recorder.Finish(dk::WorldChecksum(*world)));
    throw;
  }
  demo_file->Write(recorder.Finish(dk::WorldChecksum(*world)));
  return code;
}

int Replay(const dk::RunOptions& options) {
  const bool timing = options.TimeDemo.has_value();
  const fs::path file = timing ? *options.TimeDemo : *options.PlayDemo;
  const dk::Demo demo = dk::LoadDemo(file);

  dk::Session session;
  session.Data = dk::FindDataDir(options.Data);
  session.Seed = demo.Seed;
  {
    const std::vector<dk::DataFileSum> sums = dk::DataFileSums(session.Data);
    std::vector<std::string> names;
    for (const auto& s : sums) names.push_back(s.Name);
    dk::CheckDemoData(demo, file.string(), session.Data.Root().string(), SumValues(sums), names);
  }

  // The screen: the window to watch in, or the headless one, whose clock is
  // virtual so that every delay costs nothing.
  std::unique_ptr<dk::Platform> screen;
  if (!options.OpensWindow()) {
    screen = std::make_unique<dk::HeadlessPlatform>();
  } else {
    screen = dk::MakeSdlPlatform(options.Sdl);
  }
  auto world = std::make_unique<dk::World>();
  dk::DemoPlayerOptions player_options;
  player_options.Name = file.string();
  player_options.Pace = !timing;
  player_options.MaxFrames = options.MaxFrames;
  dk::DemoPlayer player(demo, *screen, player_options);
  player.SetSyncChecksum([&world] { return dk::WorldChecksum(*world); });
  dk::FrameTimer timer(player);
  dk::FrameOutput output(timer, *world, session, FrameOutputFor(options, 0));

  timer.Start();
  const int code = dk::RunGame(*world, output, session);
  timer.Stop();
  player.Finish(dk::WorldChecksum(*world));
  if (timing) std::cout << dk::FormatFrameTimes(timer.Times()) << std::endl;
  return code;
}

int Run(const dk::RunOptions& options) {
  if (options.PlayDemo || options.TimeDemo) return Replay(options);
  return Play(options);
}

}  // namespace

int main(int argc, char** argv) {
  dk::RunOptions options;
  switch (dk::ParseCommandLine(argc, argv, &options)) {
    case dk::ParseOutcome::ExitOk: return 0;
    case dk::ParseOutcome::ExitError: return 1;
    case dk::ParseOutcome::Run: break;
  }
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
