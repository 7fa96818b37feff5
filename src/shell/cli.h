// The command line.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/pace.h"
#include "platform/sdl/sdl_platform.h"
#include "shell/overlays.h"

namespace dk {

struct RunOptions {
  std::optional<std::filesystem::path> Data;
  std::optional<std::uint64_t> Seed;

  bool Headless = false;
  std::optional<std::filesystem::path> Script;
  std::int64_t MaxFrames = 0;
  std::optional<std::filesystem::path> DumpFrames;
  std::optional<std::filesystem::path> Trace;
  // --smooth N: in-between pictures drawn in every pass's wait (0: none).
  int Smooth = 0;

  std::optional<std::filesystem::path> Record;
  std::optional<std::filesystem::path> PlayDemo;
  std::optional<std::filesystem::path> TimeDemo;

  // The settings file named by --config; without it the player's own one
  // (DefaultSettingsFile) is read when the game opens a window.
  std::optional<std::filesystem::path> Config;

  // Passes of the game's loop a second, 0 for no pacing; unset: the run's
  // default (PassesPerSecond).
  std::optional<int> Fps;
  // --flash reduced: the hurt flash at most once in 7 ticks.
  bool ReducedFlash = false;
  // --map-markers, --map-backdrop, --map-north-up, --hud outlined.
  bool MapMarkers = false;
  bool MapBackdrop = false;
  bool MapNorthUp = false;
  bool HudOutlined = false;
  // What is composed over the game's pictures.
  OverlayOptions Overlays() const { return {MapMarkers, MapBackdrop, MapNorthUp, HudOutlined, ReducedFlash}; }
  // Whether a hurt rumbles the game controller; unset: yes, but not with
  // the reduced flash.
  std::optional<bool> Rumble;
  bool Rumbles() const { return Rumble.value_or(!ReducedFlash); }

  SdlOptions Sdl;
  // Where the window writes a line for every picture it shows that differs
  // from the one before (DROSKELM_PRESENT_LOG in the environment of a run in
  // a window, for the window's tests); an output like the others.
  std::optional<std::filesystem::path> PresentLog;

  // Whether the run shows the game in a window: not the harness, not the
  // timedemo (both play on the headless screen).
  bool OpensWindow() const { return !Headless && !TimeDemo; }

  // The pace the run keeps. A game in the window keeps the pace it was made
  // for; the harness and the replays keep their clock (a replay follows the
  // recording's) unless --fps asks for a pace.
  int PassesPerSecond() const {
    if (Fps) return *Fps;
    return OpensWindow() && !PlayDemo ? kDefaultWindowPassesPerSecond : 0;
  }
};

enum class ParseOutcome { Run, ExitOk, ExitError };

// The player's settings file: $XDG_CONFIG_HOME/droskelm/droskelm.ini, or
// ~/.config/droskelm/droskelm.ini when XDG_CONFIG_HOME is unset, empty or
// not absolute; none when neither gives a folder. On Windows
// %APPDATA%\droskelm\droskelm.ini, in the user's application data.
std::optional<std::filesystem::path> DefaultSettingsFile();

// Parses argv, then the settings file: the window's options as
// "name = value" lines (fullscreen = true, scale = 4, fps = 30, ...), which
// the command line overrides; a pace from the file applies to play, not to
// replays. The player's own file is read only where it exists and only
// for a run in a window; one named by --config is always read. On --help or
// --version prints and returns ExitOk; on a bad argument or setting prints one
// line on standard error and returns ExitError.
ParseOutcome ParseCommandLine(int argc, char** argv, RunOptions* options);

// The text of --help (also the source of the man page).
std::string HelpText();

}  // namespace dk
