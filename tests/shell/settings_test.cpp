// The settings file: the window's options kept from run to run, under the
// command line's own.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "shell/cli.h"

namespace dk {
namespace {

namespace fs = std::filesystem;

// Runs the option parser against settings files written into a scratch folder, then checks the
// RunOptions it fills in or the error line it prints. SetUp points XDG_CONFIG_HOME at that folder,
// so Own() is the file the parser finds by itself, and TearDown puts the variable back. A test
// writes its text with Write, calls Parse with the command line under test and looks at the
// result. A fresh RunOptions goes into every Parse, so no value carries over from one call to the
// next.
class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run side by side out of each other's folders. Tests
    // within one process share the path and rely on the clearing below.
    dir_ = fs::temp_directory_path() / ("dk-settings-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    // Write opens its stream without checking it and a stream makes no folders, so the subfolder
    // has to exist before any test writes Own().
    fs::create_directories(dir_ / "droskelm");
    const char* old = std::getenv("XDG_CONFIG_HOME");
    // Copied before the setenv below, which may invalidate the pointer getenv returned. old_ stays
    // empty when the variable was not set at all.
    if (old != nullptr) old_ = old;
    ::setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
  }
  void TearDown() override {
    // An unset variable and one set to the empty string are different states, and testing the
    // optional rather than its text restores either one exactly.
    if (old_) {
      ::setenv("XDG_CONFIG_HOME", old_->c_str(), 1);
    } else {
      ::unsetenv("XDG_CONFIG_HOME");
    }
    fs::remove_all(dir_);
  }

  fs::path Own() const { return dir_ / "droskelm" / "droskelm.ini"; }
  // Binary mode keeps carriage returns, NUL bytes and the byte order mark as the test spelled
  // them. The temporary stream closes at the end of the statement, so the file is complete before
  // Parse reads it; a second Write to the same path replaces the first text.
  void Write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

  // Parses `args` (after the program's name); the one line on standard
  // error, if any, goes to *err.
  ParseOutcome Parse(std::vector<std::string> args, RunOptions* o, std::string* err = nullptr) {
    args.insert(args.begin(), "droskelm");
    std::vector<char*> argv;
    // The pointers lead into the strings of `args`, so the program's name must be inserted first:
    // changing the vector afterwards could move them. argv gets no closing null pointer, so the
    // count passed below is what bounds it.
    for (std::string& a : args) argv.push_back(a.data());
    ::testing::internal::CaptureStderr();
    // Nothing between starting and ending the capture may return early, since gtest allows one
    // capture of standard error at a time.
    const ParseOutcome outcome = ParseCommandLine(static_cast<int>(argv.size()), argv.data(), o);
    const std::string said = ::testing::internal::GetCapturedStderr();
    // Overwritten even when nothing was printed, so a test can reuse one string over several calls
    // without seeing an older message.
    if (err != nullptr) *err = said;
    return outcome;
  }

  fs::path dir_;
  std::optional<std::string> old_;
};

TEST_F(SettingsTest, TheOwnFileLivesUnderTheConfigHome) {
  EXPECT_EQ(DefaultSettingsFile(), Own());

  // A relative config home is ignored, as the XDG rules say: HOME's .config.
  const char* home = std::getenv("HOME");
  // The fixture restores XDG_CONFIG_HOME but not HOME, so this test saves its own copy before
  // changing it.
  const std::optional<std::string> old_home = home ? std::optional<std::string>(home) : std::nullopt;
  ::setenv("HOME", "/home/u", 1);
  ::setenv("XDG_CONFIG_HOME", "rel/config", 1);
  // An EXPECT, not an ASSERT: a mismatch must still reach the lines below that restore HOME for
  // the tests that follow.
  EXPECT_EQ(DefaultSettingsFile(), fs::path("/home/u/.config/droskelm/droskelm.ini"));
  if (old_home) {
    ::setenv("HOME", old_home->c_str(), 1);
  } else {
    ::unsetenv("HOME");
  }
}

TEST_F(SettingsTest, EveryWindowOptionCanBeSetAndTheCommandLineWins) {
  Write(Own(),
        "# the window as I like it\n"
        "fullscreen = true\n"
        "scale = 4\n"
        "integer-scale = true\n"
        "mouse-sensitivity = 1.5\n"
        "raw-screenshots = true\n"
        "fps = 35\n"
        "flash = reduced\n"
        "map-markers = true\n"
        "map-backdrop = true\n"
        "map-north-up = true\n"
        "hud = outlined\n");
  RunOptions o;
  ASSERT_EQ(Parse({}, &o), ParseOutcome::Run);
  EXPECT_EQ(o.PassesPerSecond(), 35);
  EXPECT_TRUE(o.ReducedFlash);
  EXPECT_TRUE(o.MapMarkers);
  EXPECT_TRUE(o.MapBackdrop);
  EXPECT_TRUE(o.MapNorthUp);
  EXPECT_TRUE(o.HudOutlined);
  EXPECT_TRUE(o.Sdl.Fullscreen);
  EXPECT_EQ(o.Sdl.Scale, 4);
  EXPECT_TRUE(o.Sdl.IntegerScale);
  EXPECT_EQ(o.Sdl.MouseSensitivity, 1.5);
  EXPECT_TRUE(o.Sdl.RawScreenshots);

  // The same file is still in place, so this run shows the merge option by option: --window undoes
  // fullscreen = true and scale goes from 4 to 2, while integer-scale keeps what the file gave.
  RunOptions over;
  ASSERT_EQ(Parse({"--window", "--scale", "2", "--mouse-sensitivity", "0.5"}, &over), ParseOutcome::Run);
  EXPECT_FALSE(over.Sdl.Fullscreen);
  EXPECT_EQ(over.Sdl.Scale, 2);
  EXPECT_EQ(over.Sdl.MouseSensitivity, 0.5);
  EXPECT_TRUE(over.Sdl.IntegerScale);  // not given on the command line: the file's

  RunOptions raw;
  ASSERT_EQ(Parse({"--fps", "native", "--flash", "full", "--map-markers=false", "--map-backdrop=0",
                   "--map-north-up=false", "--hud", "plain"},
                  &raw),
            ParseOutcome::Run);
  // native comes out as 0 passes per second, which replaces the file's 35.
  EXPECT_EQ(raw.PassesPerSecond(), 0);
  EXPECT_FALSE(raw.ReducedFlash);
  // The file had switched these extras on, so this holds only if the command line's words for off
  // beat it as well as its words for on would.
  EXPECT_FALSE(raw.Overlays().Any());
}

TEST_F(SettingsTest, EachKindOfRunKeepsItsOwnPace) {
  struct Case {
    std::vector<std::string> args;
    int pace;
  };
  // No settings file exists here, so the pace comes from the kind of run and --fps alone. Play and
  // recording in a window get the default, while headless runs, replays and timing runs get 0
  // unless --fps names a number.
  const Case cases[] = {
      {{}, kDefaultWindowPassesPerSecond},
      {{"--fps", "60"}, 60},
      {{"--fps", "native"}, 0},
      {{"--record", "run.demo"}, kDefaultWindowPassesPerSecond},
      {{"--headless"}, 0},
      {{"--headless", "--fps", "30"}, 30},
      {{"--playdemo", "run.demo"}, 0},  // the recording's own clock
      {{"--playdemo", "run.demo", "--fps", "10"}, 10},
      {{"--playdemo", "run.demo", "--headless", "--fps", "1000"}, 1000},
      {{"--timedemo", "run.demo"}, 0},
  };
  for (const Case& c : cases) {
    RunOptions o;
    ASSERT_EQ(Parse(c.args, &o), ParseOutcome::Run) << ::testing::PrintToString(c.args);
    EXPECT_EQ(o.PassesPerSecond(), c.pace) << ::testing::PrintToString(c.args);
  }
}

TEST_F(SettingsTest, APaceFromTheFileIsForPlayNotForReplays) {
  // One file, three outcomes: play takes its 60, a replay ignores it and stays at 0, and a replay
  // with --fps 20 on the command line runs at 20.
  Write(Own(), "fps = 60\n");
  RunOptions play, watch, watch_at;
  ASSERT_EQ(Parse({}, &play), ParseOutcome::Run);
  EXPECT_EQ(play.PassesPerSecond(), 60);
  ASSERT_EQ(Parse({"--playdemo", "run.demo"}, &watch), ParseOutcome::Run);
  EXPECT_EQ(watch.PassesPerSecond(), 0);
  ASSERT_EQ(Parse({"--playdemo", "run.demo", "--fps", "20"}, &watch_at), ParseOutcome::Run);
  EXPECT_EQ(watch_at.PassesPerSecond(), 20);

  // Nor for the timing run, which refuses --fps only on the command line.
  Write(dir_ / "given.ini", "fps = 60\n");
  RunOptions timed;
  // The file has to be named with --config, because a timing run does not read the own file and
  // the test would then pass without the setting being met.
  ASSERT_EQ(Parse({"--timedemo", "run.demo", "--config", (dir_ / "given.ini").string()}, &timed), ParseOutcome::Run);
  EXPECT_EQ(timed.PassesPerSecond(), 0);
}

TEST_F(SettingsTest, WithoutAFileTheDefaultsStand) {
  RunOptions o;
  ASSERT_EQ(Parse({}, &o), ParseOutcome::Run);
  // Compared with a default-constructed SdlOptions rather than literal numbers, so changing a
  // default needs no edit here.
  const SdlOptions defaults;
  EXPECT_EQ(o.Sdl.Fullscreen, defaults.Fullscreen);
  EXPECT_EQ(o.Sdl.Scale, defaults.Scale);
  EXPECT_EQ(o.Sdl.MouseSensitivity, defaults.MouseSensitivity);
}

TEST_F(SettingsTest, RunsWithoutAWindowSkipTheOwnFileButReadAFileTheyAreGiven) {
  // An unknown name makes a run that reads the file end in ExitError, so a result of Run proves
  // that the file was left unread.
  Write(Own(), "not a setting = 1\n");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--headless"}, std::vector<std::string>{"--timedemo", "run.demo"}}) {
    RunOptions o;
    EXPECT_EQ(Parse(args, &o), ParseOutcome::Run) << args.front();
  }
  Write(dir_ / "given.ini", "scale = 5\n");
  RunOptions o;
  ASSERT_EQ(Parse({"--headless", "--config", (dir_ / "given.ini").string()}, &o), ParseOutcome::Run);
  EXPECT_EQ(o.Sdl.Scale, 5);
}

TEST_F(SettingsTest, BadSettingsSayOneLineNamingTheFile) {
  struct Case {
    std::string text;
    // Looked for anywhere in the message, so a row may give the full wording or just the option's
    // name.
    const char* says;
  };
  // Some rows depend on exact byte counts. The length 14 makes the string keep its NUL, where a
  // plain literal would end after "scale = 4". The oversized file is 11 bytes up to the #, 2 << 20
  // = 2097152 spaces and a line end, which gives the 2097164 in its message.
  const Case cases[] = {
      {"bogus = 1\n", "unknown setting \"bogus\""},
      {"seed = 3\n", "unknown setting \"seed\""},  // the game's own options stay on the command line
      {"data = /tmp\n", "unknown setting \"data\""},
      {"scale = 40\n", "--scale"},
      {"mouse-sensitivity = fast\n", "--mouse-sensitivity"},
      {"fullscreen = maybe\n", "--fullscreen"},
      {"fps = 9\n", "--fps: \"9\" is neither native nor a whole number from 10 to 1000"},
      {"fps = fast\n", "--fps"},
      {"flash = dim\n", "--flash: \"dim\" is neither full nor reduced"},
      {"hud = bold\n", "--hud: \"bold\" is neither plain nor outlined"},
      {"map-markers = yes\n", "--map-markers: \"yes\" is not true, false, 1 or 0"},
      {"map-north-up = 2\n", "--map-north-up: \"2\" is not true, false, 1 or 0"},
      // In the file --smooth is the window's switch, without the harness's number.
      {"smooth = 3\n", "--smooth: \"3\" is not true, false, 1 or 0"},
      {"smooth = on\n", "--smooth: \"on\" is not true, false, 1 or 0"},
      {"[window]\nscale = 4\n", "sections are not used"},
      // A NaN fails every comparison, so a plain range check lets it through.
      {"mouse-sensitivity = nan\n", "--mouse-sensitivity: \"nan\" is not a number from 0.01 to 100"},
      {"mouse-sensitivity = -nan\n", "\"-nan\" is not a number from 0.01 to 100"},
      {"mouse-sensitivity = inf\n", "\"inf\" is not a number from 0.01 to 100"},
      // On/off settings take true, false, 1 and 0, nothing else.
      {"fullscreen = 2\n", "--fullscreen: \"2\" is not true, false, 1 or 0"},
      {"fullscreen = 7x\n", "--fullscreen: \"7x\" is not true, false, 1 or 0"},
      {"fullscreen = yes\n", "--fullscreen: \"yes\" is not true, false, 1 or 0"},
      {"fullscreen = TRUE\n", "--fullscreen: \"TRUE\" is not true, false, 1 or 0"},
      {"integer-scale = -1\n", "--integer-scale: \"-1\" is not true, false, 1 or 0"},
      {"raw-screenshots = on\n", "--raw-screenshots: \"on\" is not true, false, 1 or 0"},
      {"fullscreen =\n", "setting \"fullscreen\" has no value"},
      // What the file holds is quoted, and cut when long.
      {"sc\x1b[31male = 4\n", "unknown setting \"sc\\x1b[31male\""},
      {std::string("scale = 4\0zzz\n", 14), "the value \"4\\x00zzz\" holds bytes that are not plain text"},
      {"scale = 4\x1b[2J\n", "the value \"4\\x1b[2J\" holds bytes that are not plain text"},
      {"scale = " + std::string(100000, '9') + "\n",
       "the value \"9999999999999999999999999999999999999999\"... (100000 bytes) is far too long"},
      {"scale = 4\n#" + std::string(2 << 20, ' ') + "\n",
       "2097164 bytes, far more than any settings file the game reads (at most 1 MB)"},
      {std::string(100000, 'k') + " = 1\n",
       "unknown setting \"kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk\"... (100000 bytes)"},
      // Lines that end in a carriage return alone read as one line.
      {"fps = 30\rscale = 3\r", "its lines end in a carriage return alone (old Mac line ends)"},
      {"scale = 3\r\nfps = 30\rfullscreen = 1\n", "its lines end in a carriage return alone"},
  };
  for (const Case& c : cases) {
    Write(Own(), c.text);
    RunOptions o;
    std::string err;
    EXPECT_EQ(Parse({}, &o, &err), ParseOutcome::ExitError) << c.says;
    // rfind with position 0 can match at the very start only, so this tests that the message
    // begins with the program's name and the file's path.
    EXPECT_EQ(err.rfind("droskelm: " + Own().string() + ": ", 0), 0u) << err;
    EXPECT_NE(err.find(c.says), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    // Short, whatever the length of the folder the test runs in.
    EXPECT_LT(err.size() - Own().string().size(), 250u) << c.says;
    // Allows the line end and codes 32 to 126. An escape byte (27) copied raw from the file would
    // fail, and so would a byte above 127, whether char is signed or not.
    EXPECT_TRUE(std::all_of(err.begin(), err.end(), [](char ch) { return ch == '\n' || (ch >= 32 && ch < 127); }))
        << c.says;
  }
}

TEST_F(SettingsTest, OnOffSettingsTakeTrueFalseOneAndZero) {
  const std::pair<const char*, bool> cases[] = {{"true", true}, {"1", true}, {"false", false}, {"0", false}};
  const char* settings[] = {"fullscreen",   "integer-scale", "raw-screenshots", "pad-invert",  "rumble", "smooth",
                            "vsync",        "map-markers",   "map-backdrop",    "map-north-up"};
  for (const auto& [word, on] : cases) {
    std::string text;
    for (const char* name : settings) text += std::string(name) + " = " + word + "\n";
    Write(Own(), text);
    RunOptions o;
    std::string err;
    ASSERT_EQ(Parse({}, &o, &err), ParseOutcome::Run) << word << ": " << err;
    // Vsync is optional, so value_or(!on) turns an unset value into the wrong answer. With a fixed
    // fallback of false, the words false and 0 would pass even if the setting had been ignored.
    const std::pair<const char*, bool> read[] = {
        {"fullscreen", o.Sdl.Fullscreen},     {"integer-scale", o.Sdl.IntegerScale},
        {"raw-screenshots", o.Sdl.RawScreenshots}, {"pad-invert", o.Sdl.PadInvert},
        {"rumble", o.Rumbles()},              {"smooth", o.Sdl.Smooth},
        {"vsync", o.Sdl.Vsync.value_or(!on)}, {"map-markers", o.MapMarkers},
        {"map-backdrop", o.MapBackdrop},      {"map-north-up", o.MapNorthUp},
    };
    // The two lists are kept by hand; this catches a setting added to one and forgotten in the
    // other.
    ASSERT_EQ(std::size(read), std::size(settings));
    for (const auto& [name, value] : read) EXPECT_EQ(value, on) << name << " = " << word;
    EXPECT_EQ(o.Smooth, 0) << word << ": the harness's number stays unset";
  }
}

// --smooth is the window's flag (smooth = true|false) and the harness's
// number of pictures a pass; --vsync is unset (with --smooth) unless given.
TEST_F(SettingsTest, SmoothIsTheWindowsFlagAndTheHarnesssNumber) {
  Write(Own(), "smooth = true\nvsync = false\n");
  RunOptions o;
  std::string err;
  ASSERT_EQ(Parse({}, &o, &err), ParseOutcome::Run) << err;
  EXPECT_TRUE(o.Sdl.Smooth);
  // Compared as an optional, so that a false given in the file is told apart from no value at all.
  EXPECT_EQ(o.Sdl.Vsync, std::optional<bool>(false));
  RunOptions over;
  ASSERT_EQ(Parse({"--smooth=false", "--vsync"}, &over, &err), ParseOutcome::Run) << err;
  EXPECT_FALSE(over.Sdl.Smooth);
  EXPECT_EQ(over.Sdl.Vsync, std::optional<bool>(true));
  // With the file gone, its vsync = false no longer applies, and the next run can show that
  // --smooth by itself leaves Vsync unset.
  fs::remove(Own());
  RunOptions plain;
  ASSERT_EQ(Parse({"--smooth"}, &plain, &err), ParseOutcome::Run) << err;
  EXPECT_TRUE(plain.Sdl.Smooth);
  EXPECT_FALSE(plain.Sdl.Vsync.has_value());
  RunOptions harness;
  ASSERT_EQ(Parse({"--headless", "--smooth", "3"}, &harness, &err), ParseOutcome::Run) << err;
  // The number lands in RunOptions' own Smooth, while the window's flag of the same name in Sdl
  // stays off.
  EXPECT_EQ(harness.Smooth, 3);
  EXPECT_FALSE(harness.Sdl.Smooth);

  const std::pair<std::vector<std::string>, const char*> refused[] = {
      {{"--smooth", "3"},
       "droskelm: --smooth N is the harness's (with --headless); the window's --smooth takes no number (see --help)\n"},
      {{"--headless", "--smooth"},
       "droskelm: with --headless, --smooth takes N, the pictures between two passes (see --help)\n"},
      {{"--smooth=0"},
       "droskelm: --smooth: \"0\" is neither true, false nor a number of pictures from 1 to 100 (see --help)\n"},
      {{"--vsync=maybe"}, "droskelm: --vsync: \"maybe\" is not true, false, 1 or 0 (see --help)\n"},
  };
  for (const auto& [args, says] : refused) {
    RunOptions bad;
    EXPECT_EQ(Parse(args, &bad, &err), ParseOutcome::ExitError) << args.back();
    EXPECT_EQ(err, says);
  }
}

TEST_F(SettingsTest, AByteOrderMarkBeforeTheFirstNameIsSkipped) {
  // The three bytes are the UTF-8 byte order mark. Taken as part of the name, they would make it
  // an unknown setting and the run would end in ExitError. The hex escape stops at the s of scale
  // because s is no hex digit.
  Write(Own(), "\xEF\xBB\xBFscale = 4\n");
  RunOptions o;
  std::string err;
  ASSERT_EQ(Parse({}, &o, &err), ParseOutcome::Run) << err;
  EXPECT_EQ(o.Sdl.Scale, 4);
}

TEST_F(SettingsTest, TheCommandLineRefusesTheSameValues) {
  // The wording matches that for bad values in the file, but the line names no file and ends by
  // pointing to --help.
  const std::pair<const char*, const char*> cases[] = {
      {"--mouse-sensitivity=nan",
       "droskelm: --mouse-sensitivity: \"nan\" is not a number from 0.01 to 100 (see --help)\n"},
      {"--fullscreen=yes", "droskelm: --fullscreen: \"yes\" is not true, false, 1 or 0 (see --help)\n"},
      {"--integer-scale=-1", "droskelm: --integer-scale: \"-1\" is not true, false, 1 or 0 (see --help)\n"},
      {"--raw-screenshots=7x", "droskelm: --raw-screenshots: \"7x\" is not true, false, 1 or 0 (see --help)\n"},
  };
  for (const auto& [arg, says] : cases) {
    RunOptions o;
    std::string err;
    EXPECT_EQ(Parse({arg}, &o, &err), ParseOutcome::ExitError) << arg;
    EXPECT_EQ(err, says);
  }
  RunOptions o;
  // A bare switch counts as true, and the = form can spell out false.
  ASSERT_EQ(Parse({"--fullscreen=false", "--integer-scale"}, &o), ParseOutcome::Run);
  EXPECT_FALSE(o.Sdl.Fullscreen);
  EXPECT_TRUE(o.Sdl.IntegerScale);
}

// CR LF line ends are read as they are meant; the null device is an empty
// file: no settings, the defaults.
TEST_F(SettingsTest, CrLfLinesAndTheNullDeviceAreRead) {
  Write(dir_ / "crlf.ini", "scale = 4\r\nfps = 40\r\n");
  RunOptions o;
  std::string err;
  ASSERT_EQ(Parse({"--config", (dir_ / "crlf.ini").string()}, &o, &err), ParseOutcome::Run) << err;
  EXPECT_EQ(o.Sdl.Scale, 4);
  // Fps is the number as given; PassesPerSecond(), used in the tests above, also depends on the
  // kind of run.
  EXPECT_EQ(o.Fps, 40);
  Write(Own(), "scale = 5\n");  // not read: --config names the file
  RunOptions none;
  ASSERT_EQ(Parse({"--config", "/dev/null"}, &none, &err), ParseOutcome::Run) << err;
  // An empty settings file is no cause for a warning, so standard error must stay silent.
  EXPECT_EQ(err, "");
  EXPECT_EQ(none.Sdl.Scale, RunOptions().Sdl.Scale);
}

TEST_F(SettingsTest, AGivenFileMustBeThere) {
  // A folder passes a plain test for existence, so it needs its own message, apart from the one
  // for a missing path.
  fs::create_directories(dir_ / "folder.ini");
  const std::pair<fs::path, const char*> cases[] = {{dir_ / "missing.ini", "settings file not found"},
                                                    {dir_ / "folder.ini", "is a folder, not a settings file"}};
  for (const auto& [path, says] : cases) {
    RunOptions o;
    std::string err;
    // A missing own file just leaves the defaults, but a path named with --config is a request,
    // and failing to read it ends the run.
    EXPECT_EQ(Parse({"--config", path.string()}, &o, &err), ParseOutcome::ExitError) << path;
    EXPECT_EQ(err, "droskelm: " + path.string() + ": " + says + "\n");
  }
}

}  // namespace
}  // namespace dk
