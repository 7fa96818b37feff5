#include "shell/cli.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <set>
#include <sstream>
#include <vector>

#include "base/files.h"
#include "base/os.h"
#include "platform/pc/key_bindings.h"
#include "shell/on_off.h"
#include "world/data_files.h"

namespace dk {

namespace {

#ifndef DROSKELM_VERSION
#define DROSKELM_VERSION "0.0.0"
#endif

// An option naming a file or folder. Its text is UTF-8, which CLI11's own
// conversion to a path would read in Windows' code page.
CLI::Option* AddPathOption(CLI::App& app, const std::string& name, std::optional<std::filesystem::path>& target,
                           const std::string& description) {
  return app.add_option_function<std::string>(
      name, [&target](const std::string& text) { target = PathFromUtf8(text); }, description);
}

// The options a settings file may hold: the window's.
const std::set<std::string> kSettings = [] {
  std::set<std::string> names = {"--fullscreen", "--scale", "--integer-scale", "--mouse-sensitivity",
                                 "--raw-screenshots", "--fps", "--flash", "--keys", "--keyboard",
                                 "--pad-sensitivity", "--pad-invert", "--pad-dead-zone", "--rumble",
                                 "--smooth", "--vsync", "--map-markers", "--map-backdrop", "--map-north-up",
                                 "--hud"};
  for (const ActionInfo& a : kActions) names.insert("--" + std::string(a.Setting));
  return names;
}();

// More keys than any action needs.
constexpr int kMaxKeysABinding = 16;

// One of `words`, or a ValidationError naming them.
CLI::Validator OneOf(const std::string& first, const std::string& second) {
  return CLI::Validator(
      [first, second](const std::string& value) -> std::string {
        if (value == first || value == second) return {};
        return QuoteForMessage(value) + " is neither " + first + " nor " + second;
      },
      "");
}

// "native", or a whole number of passes a second within the governor's range.
int ParseFps(const std::string& text) {
  if (text == "native") return 0;
  const bool digits = !text.empty() && text.size() <= 4 && text.find_first_not_of("0123456789") == std::string::npos;
  const int value = digits ? std::stoi(text) : 0;
  if (!digits || value < kMinPassesPerSecond || value > kMaxPassesPerSecond) {
    throw CLI::ValidationError("--fps", "\"" + text + "\" is neither native nor a whole number from " +
                                            std::to_string(kMinPassesPerSecond) + " to " +
                                            std::to_string(kMaxPassesPerSecond));
  }
  return value;
}

// An on/off option or setting takes the four on/off words only.
const CLI::Validator kOnOff(
    [](const std::string& value) -> std::string {
      if (IsOnOffWord(value)) return {};
      return QuoteForMessage(value) + " is not true, false, 1 or 0";
    },
    "");

// A real in [lo, hi]. Unlike CLI::Range it refuses NaN, which fails every
// comparison and would pass unseen (a NaN sensitivity stops all turning).
CLI::Validator RealBetween(double lo, double hi, const std::string& description) {
  return CLI::Validator(
      [lo, hi](const std::string& value) -> std::string {
        double v = 0;
        if (!CLI::detail::lexical_cast(value, v)) return {};  // the conversion says what is wrong
        if (v >= lo && v <= hi) return {};
        std::ostringstream range;
        range << lo << " to " << hi;
        return QuoteForMessage(value) + " is not a number from " + range.str();
      },
      description);
}

// `in_file` is true while the settings file is read.
void Describe(CLI::App& app, RunOptions* o, const bool* in_file) {
  app.description(
      "droskelm - a first-person dungeon game in 320 x 200 with 256 colours.\n"
      "Collect 30 of the 40 bottles, burn the monsters with fireballs, stay alive.\n"
      "Keys: mouse turns; W A S D and the mouse buttons move; Space or both buttons\n"
      "cast a fireball; Tab shows the map; P pauses; Esc ends the game. With no\n"
      "arguments the game runs in a window on the data in the current folder or the\n"
      "shipped data.\n"
      "A first game: hold the left mouse button or W to walk; burn the monsters\n"
      "with fireballs before they reach you; open the map with Tab to find your way\n"
      "(--map-markers shows the bottles and the monsters near you on it); a slower\n"
      "--fps (20) makes every rule slower for a gentler game. More in \"Your first\n"
      "game\" of PLAYING (docs/PLAYING.md; PLAYING.txt beside droskelm.exe).");
  app.footer("Keys are named by their place on a US keyboard: " + KeyNames() + ".");
  app.set_version_flag("--version", std::string("droskelm ") + DROSKELM_VERSION);
  app.get_formatter()->column_width(30);

  AddPathOption(app, "--data", o->Data, "Folder holding Map.Txt and Textures/ (default: the current folder if it "
                                    "holds a map, else the shipped data)")
      ->type_name("DIR")
      ->group("Game");
  // Read as text and checked here: a plain conversion would wrap "-1" round
  // and let a seed too large for 64 bits pass unsaid.
  app.add_option_function<std::string>(
         "--seed",
         [o](const std::string& text) {
           const bool digits = !text.empty() && text.size() <= 20 &&
                               text.find_first_not_of("0123456789") == std::string::npos;
           errno = 0;
           const unsigned long long value = digits ? std::strtoull(text.c_str(), nullptr, 10) : 0;
           if (!digits || errno == ERANGE) {
             throw CLI::ValidationError("--seed", "\"" + text + "\" is not a whole number from 0 to 18446744073709551615");
           }
           o->Seed = static_cast<std::uint64_t>(value);
         },
         "Seed of the random generator, 0 to 2^64 - 1 (default: from the clock)")
      ->type_name("N")
      ->group("Game");

  o->Sdl.WindowTitle = std::string("droskelm ") + DROSKELM_VERSION;
  app.add_flag("--fullscreen", o->Sdl.Fullscreen, "Start in desktop fullscreen (Alt+Enter toggles)")
      ->check(kOnOff)
      ->group("Window");
  app.add_flag_callback("--window", [o] { o->Sdl.Fullscreen = false; }, "Start in a window (the default)")
      ->group("Window");
  app.add_option("--scale", o->Sdl.Scale, "Window size as a multiple of 320 x 240 (default 3: 960 x 720)")
      ->type_name("N")
      ->check(CLI::Range(1, 16))
      ->group("Window");
  app.add_flag("--integer-scale", o->Sdl.IntegerScale, "Scale the picture by whole multiples of 320 x 240 only")
      ->check(kOnOff)
      ->group("Window");
  app.add_option("--mouse-sensitivity", o->Sdl.MouseSensitivity,
                 "Turning speed: mouse units per pixel of motion (default 1)")
      ->type_name("X")
      ->check(RealBetween(0.01, 100.0, "FLOAT in [0.01 - 100]"))
      ->group("Window");
  app.add_flag("--raw-screenshots", o->Sdl.RawScreenshots, "F12 saves 320 x 200 instead of 1600 x 1200")
      ->check(kOnOff)
      ->group("Window");
  app.add_option_function<std::string>(
         "--fps", [o](const std::string& text) { o->Fps = ParseFps(text); },
         "Passes of the game loop a second, 10 to 1000, or native: no pacing, as fast as the machine goes "
         "(default 30 in the window, native with --headless; a replay keeps the recording's pace)")
      ->type_name("N|native")
      ->group("Window");
  app.add_option_function<std::string>(
         "--flash",
         [o](const std::string& text) {
           if (text != "full" && text != "reduced") {
             throw CLI::ValidationError("--flash", "\"" + text + "\" is neither full nor reduced");
           }
           o->ReducedFlash = text == "reduced";
         },
         "The red flash when hurt: full (the default), or reduced, at most once in 7 ticks (0.38 s), "
         "for players whom flashing light can harm")
      ->type_name("full|reduced")
      ->group("Window");
  app.add_flag("--map-markers", o->MapMarkers,
               "The overhead map also marks the bottles, the aid and charge items, and the monsters within 8 "
               "cells of you (off by default)")
      ->check(kOnOff)
      ->group("Window");
  app.add_flag("--map-backdrop", o->MapBackdrop, "A solid dark background behind the overhead map (off by default)")
      ->check(kOnOff)
      ->group("Window");
  app.add_flag("--map-north-up", o->MapNorthUp,
               "The overhead map stands still: the whole maze, its first line at the top, your arrow turning "
               "(off by default: the map turns with you)")
      ->check(kOnOff)
      ->group("Window");
  app.add_option_function<std::string>(
         "--hud", [o](const std::string& text) { o->HudOutlined = text == "outlined"; },
         "plain (the default), or outlined: the HUD's figures and labels inside a dark edge, to read on any "
         "wall and on the sky")
      ->check(OneOf("plain", "outlined"))
      ->type_name("plain|outlined")
      ->group("Window");
  app.add_option_function<std::string>(
         "--keys", [o](const std::string& text) { o->Sdl.KeysByLayout = text == "layout"; },
         "position (the default): a key acts by where it sits, as the US keyboard's key there; layout: by "
         "the character the desktop's layout gives it")
      ->check(OneOf("position", "layout"))
      ->type_name("position|layout")
      ->group("Controls");
  app.add_option_function<std::string>(
         "--keyboard", [o](const std::string& text) { o->Sdl.PcRepeat = text == "pc"; },
         "steady (the default): held walking, strafing and casting keys act every pass, together; pc: the PC "
         "keyboard's own repeat, after a stand-still, the last key only")
      ->check(OneOf("steady", "pc"))
      ->type_name("steady|pc")
      ->group("Controls");
  app.add_option("--pad-sensitivity", o->Sdl.PadSensitivity,
                 "A game controller's turning speed: its right stick turns this many times 40 mouse units a "
                 "pass at full deflection (default 1)")
      ->type_name("X")
      ->check(RealBetween(0.05, 20.0, ""))
      ->group("Controls");
  app.add_flag("--pad-invert", o->Sdl.PadInvert, "The right stick turns the other way")
      ->check(kOnOff)
      ->group("Controls");
  app.add_option("--pad-dead-zone", o->Sdl.PadDeadZone,
                 "The share of a stick's reach that counts as at rest (default 0.25)")
      ->type_name("X")
      ->check(RealBetween(0.0, 0.9, ""))
      ->group("Controls");
  app.add_option_function<std::string>(
         "--rumble", [o](const std::string& text) { o->Rumble = IsOnWord(text); },
         "A hurt rumbles the game controller, where it can (default true; false with --flash reduced)")
      ->check(kOnOff)
      ->type_name("true|false")
      ->group("Controls");
  for (const ActionInfo& a : kActions) {
    // The file's "forward = W Up" comes as two values.
    app.add_option_function<std::vector<std::string>>(
           "--" + std::string(a.Setting),
           [o, which = a.Which, setting = std::string(a.Setting)](const std::vector<std::string>& names) {
             std::string keys;
             for (const std::string& name : names) keys += name + " ";
             try {
               o->Sdl.Bindings.Bind(which, keys);
             } catch (const std::invalid_argument& e) {
               throw CLI::ValidationError("--" + setting, e.what());
             }
           },
           "Keys and mouse buttons for " + std::string(a.Setting) + " (default \"" + std::string(a.Defaults) + "\")")
        ->type_name("KEYS")
        ->expected(1, kMaxKeysABinding)
        ->group("Controls");
  }
  app.add_option_function<std::string>(
         "--smooth",
         [o, in_file](const std::string& text) {
           // In the settings file it is the window's, an on/off setting like the others.
           if (*in_file) {
             if (!IsOnOffWord(text)) throw CLI::ValidationError("--smooth", kOnOff(text));
             o->Sdl.Smooth = IsOnWord(text);
           } else if (text.empty() || text == "true") {
             o->Sdl.Smooth = true;
           } else if (text == "false") {
             o->Sdl.Smooth = false;
           } else if (text.size() <= 3 && text.find_first_not_of("0123456789") == std::string::npos &&
                      std::stoi(text) >= 1 && std::stoi(text) <= 100) {
             o->Smooth = std::stoi(text);
           } else {
             throw CLI::ValidationError("--smooth", QuoteForMessage(text) +
                                                        " is neither true, false nor a number of pictures from 1 to 100");
           }
         },
         "Pictures between the passes at the display's rate, each pass's own shown one pass later, turning shown "
         "at once (default false). With --headless, --smooth N draws N pictures between every two passes of play (with --dump-frames "
         "written as DIR/frame-NNNNNN-K.png before the frame they lead into)")
      ->expected(0, 1)
      ->type_name("[N]")
      ->group("Window");
  app.add_option_function<std::string>(
         "--vsync", [o](const std::string& text) { o->Sdl.Vsync = text.empty() || IsOnWord(text); },
         "Presents wait for the display's refresh, never slowing the passes (default: with --smooth)")
      ->expected(0, 1)
      ->check(CLI::Validator([](const std::string& value) { return value.empty() ? std::string() : kOnOff(value); }, ""))
      ->type_name("")
      ->group("Window");
  app.add_flag_callback("--no-vsync", [o] { o->Sdl.Vsync = false; }, "Presents never wait for the display's refresh")
      ->group("Window");
  AddPathOption(app, "--config", o->Config,
                 "Settings file to read: the Window options above as name = value lines "
                 "(default: ~/.config/droskelm/droskelm.ini where it exists)")
      ->type_name("FILE")
      ->group("Window");

  AddPathOption(app, "--record", o->Record, "Record the run into a demo file")->type_name("FILE")->group("Demos");
  AddPathOption(app, "--playdemo", o->PlayDemo, "Play a demo back in the window (with --headless: without one)")
      ->type_name("FILE")
      ->group("Demos");
  AddPathOption(app, "--timedemo", o->TimeDemo, "Play a demo back headless as fast as possible and print timings")
      ->type_name("FILE")
      ->group("Demos");

  app.add_flag("--headless", o->Headless, "No window: virtual clock, input from --script")->group("Headless");
  AddPathOption(app, "--script", o->Script, "Input script for --headless")->type_name("FILE")->group("Headless");
  app.add_option("--max-frames", o->MaxFrames, "End the run (exit 0) after N frames")
      ->type_name("N")
      ->check(CLI::Range(static_cast<std::int64_t>(1), static_cast<std::int64_t>(1) << 40))
      ->group("Headless");
  AddPathOption(app, "--dump-frames", o->DumpFrames, "Write every picture as DIR/frame-NNNNNN.png")
      ->type_name("DIR")
      ->group("Headless");
  AddPathOption(app, "--trace", o->Trace, "Write the world at every picture as JSON lines (\"-\": standard output)")
      ->type_name("FILE")
      ->group("Headless");

  // Only the window's options belong in a settings file; a seed or a data
  // folder there would change the game behind the player's back.
  for (CLI::Option* option : app.get_options()) {
    if (kSettings.count(option->get_name()) == 0) option->configurable(false);
  }
}

// A settings file of five short lines comes nowhere near this.
constexpr std::uintmax_t kMaxSettingsBytes = std::uintmax_t{1} << 20;
// No setting's value comes near this length (a number or true/false).
constexpr std::size_t kMaxSettingValue = 64;
// Of a longer name or value, messages show this much.
constexpr std::size_t kMaxShown = 40;

// Text from the file, quoted for a message and cut when long.
std::string Shown(const std::string& text) {
  if (text.size() <= kMaxShown) return QuoteForMessage(text);
  return QuoteForMessage(text.substr(0, kMaxShown)) + "... (" + std::to_string(text.size()) + " bytes)";
}

bool IsPlainText(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= 32 && c < 127; });
}

// Checks the settings file's lines before they are taken, so that an unknown
// or misplaced name is reported as such, and that what the parser says of a
// value can only repeat a short line of plain text.
// The bindings of the settings file, checked line by line so that a
// message can name the line.
void CheckBindings(const std::string& text) {
  KeyBindings controls;
  std::array<int, kActionCount> line_of{};
  std::istringstream lines(text);
  std::string line;
  auto trim = [](std::string t) {
    const auto from = t.find_first_not_of(" \t\r");
    if (from == std::string::npos) return std::string();
    return t.substr(from, t.find_last_not_of(" \t\r") - from + 1);
  };
  for (int n = 1; std::getline(lines, line); ++n) {
    const auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string name = trim(line.substr(0, eq));
    std::string value = trim(line.substr(eq + 1));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
      value = value.substr(1, value.size() - 2);
    }
    for (const ActionInfo& a : kActions) {
      if (name != a.Setting) continue;
      try {
        controls.Bind(a.Which, value);
      } catch (const std::invalid_argument& e) {
        throw CLI::ConfigError("line " + std::to_string(n) + ": " + name + ": " + e.what());
      }
      line_of[static_cast<std::size_t>(a.Which)] = n;
    }
  }
  if (const auto clash = controls.FindClash()) {
    const int n = std::max(line_of[static_cast<std::size_t>(clash->First)],
                           line_of[static_cast<std::size_t>(clash->Second)]);
    throw CLI::ConfigError("line " + std::to_string(n) + ": " + clash->Message);
  }
}

void CheckSettings(const std::string& text) {
  CheckBindings(text);
  std::istringstream in(text);
  for (const CLI::ConfigItem& item : CLI::ConfigTOML().from_config(in)) {
    if (!item.parents.empty() || item.name == "++" || item.name == "--") {
      throw CLI::ConfigError("sections are not used; write the settings as name = value lines");
    }
    if (kSettings.count("--" + item.name) == 0) {
      throw CLI::ConfigError("unknown setting " + Shown(item.name) +
                             " (the settings are the Window and Controls options of --help, without their dashes)");
    }
    if (item.inputs.empty() || (item.inputs.size() == 1 && item.inputs[0].empty())) {
      throw CLI::ConfigError("setting \"" + item.name + "\" has no value");
    }
    for (const std::string& value : item.inputs) {
      if (value.size() > kMaxSettingValue) {
        throw CLI::ConfigError("setting \"" + item.name + "\": the value " + Shown(value) + " is far too long");
      }
      if (!IsPlainText(value)) {
        throw CLI::ConfigError("setting \"" + item.name + "\": the value " + Shown(value) +
                               " holds bytes that are not plain text");
      }
    }
  }
}

}  // namespace

std::optional<std::filesystem::path> DefaultSettingsFile() {
  if (const auto app_data = SystemUserFolder(UserFolder::ApplicationData)) return *app_data / "droskelm" / "droskelm.ini";
  const auto base = XdgBaseDir(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"), ".config");
  if (!base) return std::nullopt;
  return *base / "droskelm" / "droskelm.ini";
}

std::string HelpText() {
  CLI::App app{"", "droskelm"};
  RunOptions dummy;
  const bool in_file = false;
  Describe(app, &dummy, &in_file);
  return app.help();
}

ParseOutcome ParseCommandLine(int argc, char** argv, RunOptions* o) {
  CLI::App app{"", "droskelm"};
  bool in_file = false;
  Describe(app, o, &in_file);
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::cout << app.help();
    return ParseOutcome::ExitOk;
  } catch (const CLI::CallForVersion&) {
    std::cout << "droskelm " << DROSKELM_VERSION << "\n";
    return ParseOutcome::ExitOk;
  } catch (const CLI::ParseError& e) {
    std::cerr << "droskelm: " << e.what() << " (see --help)\n";
    return ParseOutcome::ExitError;
  }
  auto fail = [](const std::string& why) {
    std::cerr << "droskelm: " << why << " (see --help)\n";
    return ParseOutcome::ExitError;
  };
  if (app.count("--fullscreen") > 0 && app.count("--window") > 0) {
    return fail("--fullscreen and --window exclude each other");
  }
  if (o->TimeDemo && o->Fps) return fail("--timedemo runs as fast as it can; --fps does not apply");
  const bool fps_given = o->Fps.has_value();

  // The settings fill in what the command line left open. A run without a
  // window (the harness, the timedemo) skips the player's own file: it opens
  // no window, and a tool's run does not hang on the player's settings.
  std::optional<std::filesystem::path> settings = o->Config;
  if (!settings && o->OpensWindow()) {
    settings = DefaultSettingsFile();
    std::error_code ec;
    if (settings && !std::filesystem::exists(*settings, ec)) settings.reset();
  }
  if (settings) {
    try {
      // The null device is an empty file, as for most programs (--config /dev/null: no settings).
      std::string text = IsNullDevice(*settings) ? std::string()
                                                 : ReadRegularFile(*settings, "settings file", kMaxSettingsBytes);
      // An editor's UTF-8 byte-order mark is not part of the first name.
      if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
      if (HasCrOnlyLineEnds(text)) {
        throw LoadError(settings->string() +
                        ": its lines end in a carriage return alone (old Mac line ends); save it with LF or "
                        "CR LF line ends");
      }
      CheckSettings(text);
      std::istringstream in(text);
      in_file = true;
      app.parse_from_stream(in);
      in_file = false;
    } catch (const LoadError& e) {
      std::cerr << "droskelm: " << e.what() << "\n";
      return ParseOutcome::ExitError;
    } catch (const CLI::ParseError& e) {
      std::cerr << "droskelm: " << settings->string() << ": " << e.what() << "\n";
      return ParseOutcome::ExitError;
    }
    if (app.count("--window") > 0) o->Sdl.Fullscreen = false;  // the command line wins
    // The pace kept in the file is the player's pace of play; a replay keeps
    // the recording's unless the command line asks.
    if (!fps_given && (o->PlayDemo || o->TimeDemo)) o->Fps.reset();
  }
  if (const auto clash = o->Sdl.Bindings.FindClash()) return fail(clash->Message);
  const int demo_modes = (o->Record ? 1 : 0) + (o->PlayDemo ? 1 : 0) + (o->TimeDemo ? 1 : 0);
  if (demo_modes > 1) return fail("--record, --playdemo and --timedemo exclude each other");
  if (o->Script && !o->Headless) return fail("--script needs --headless");
  if (o->Smooth > 0 && !o->Headless) {
    return fail("--smooth N is the harness's (with --headless); the window's --smooth takes no number");
  }
  if (o->Sdl.Smooth && o->Headless) return fail("with --headless, --smooth takes N, the pictures between two passes");
  if (o->Smooth > 0 && (o->PlayDemo || o->TimeDemo)) return fail("--smooth N applies to a run of play, not to a replay");
  if ((o->PlayDemo || o->TimeDemo) && o->Script) return fail("a demo brings its own input; --script does not apply");
  if ((o->PlayDemo || o->TimeDemo) && o->Seed) return fail("a demo brings its own seed; --seed does not apply");
  return ParseOutcome::Run;
}

}  // namespace dk
