// The tools run from their command lines, in-process: what they write, what
// they say and their exit codes; and a modder's texture from PNG to the game.
#include "commands.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <memory>
#include <sstream>

#include "contact_sheet.h"
#include "maze.h"
#include "texture_art.h"
#include "tools/tool_test_util.h"
#include "world/data_files.h"
#include "world/textures.h"

namespace dk::tools {
namespace {

namespace fs = std::filesystem;
using testing::ScratchDir;

const fs::path kData = DROSKELM_DATA_DIR;

// Code starts at -1, which the tests accept for no run, so an outcome that was never filled in
// can't pass for success (0) or for bad input (1). ToolWithFileLimit returns such an outcome when
// its child process reports nothing.
struct Outcome {
  int Code = -1;
  std::string Out, Err;
};

using Command = int (*)(int, const char* const*, std::ostream&, std::ostream&);

// Takes the arguments by value, so that "tool" can go in front as the program name that a command
// line carries in argv[0]. The pointers in argv point into the strings of args, so args must not
// change once they are collected. No null pointer closes the array: the command has to go by the
// count.
Outcome Tool(Command command, std::vector<std::string> args) {
  args.insert(args.begin(), "tool");
  std::vector<const char*> argv;
  for (const auto& a : args) argv.push_back(a.c_str());
  std::ostringstream out, err;
  Outcome o;
  o.Code = command(static_cast<int>(argv.size()), argv.data(), out, err);
  o.Out = out.str();
  o.Err = err.str();
  return o;
}

// Bad input gets one line on standard error and the exit code 1.
void ExpectOneLineError(const Outcome& o, const std::string& part) {
  EXPECT_EQ(o.Code, 1) << o.Out << o.Err;
  // Needed before the next check: on an empty string find gives npos and size() - 1 wraps round to
  // the same value, so silence would pass as one line. A failed ASSERT leaves this helper only;
  // the calling test goes on.
  ASSERT_FALSE(o.Err.empty());
  // The first line feed has to be the last character, which rules out both a second line and a
  // missing line end.
  EXPECT_EQ(o.Err.find('\n'), o.Err.size() - 1) << o.Err;
  EXPECT_NE(o.Err.find(part), std::string::npos) << o.Err;
}

// Since x alone picks the colour, a texture read with its rows and columns swapped shows up at
// once. At 16 x 16 each of the four kinds fills 4 columns of 16 pixels, 64 in all.
RgbaImage Stripes(int width, int height) {
  // Columns of red, green, azure and a transparent one, each pixel a little
  // off the palette as a paint program would leave it.
  RgbaImage image;
  image.Width = width;
  image.Height = height;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      switch (x % 4) {
        case 0:
          image.Pixels.insert(image.Pixels.end(), {240, 10, 12, 255});
          break;
        case 1:
          image.Pixels.insert(image.Pixels.end(), {5, 245, 0, 255});
          break;
        case 2:
          image.Pixels.insert(image.Pixels.end(), {0, 120, 255, 255});
          break;
        // Alpha 0 decides here, not the white: the conversion must count these as transparent
        // texels and leave them out of the pixels it moved to a palette colour.
        default:
          image.Pixels.insert(image.Pixels.end(), {255, 255, 255, 0});
          break;
      }
    }
  }
  return image;
}

TEST(TexConv, APaintedPngDroppedIntoACopyOfTheDataIsWhatTheGameLoads) {
  ScratchDir dir;
  // The conversion below overwrites tex1.dat, so it works on a copy and the shipped data stays as
  // it is for the other tests.
  fs::copy(kData, dir / "data", fs::copy_options::recursive);
  WriteRgbaPng(dir / "brick.png", Stripes(16, 16));
  const Outcome o = Tool(RunTexConv, {(dir / "brick.png").string(), (dir / "data" / "Textures" / "tex1.dat").string()});
  ASSERT_EQ(o.Code, 0) << o.Err;
  // Of the 256 pixels, one stripe in four is transparent: 64. The other three stripes are all off
  // the palette: 3 x 64 = 192.
  EXPECT_NE(o.Out.find("16 x 16 texture, 3 colour letters, 64 transparent texels"), std::string::npos) << o.Out;
  EXPECT_NE(o.Out.find("192 pixels were not palette colours"), std::string::npos) << o.Out;

  auto world = std::make_unique<World>();
  LoadTextures(*world, DataDir(dir / "data"));
  ASSERT_EQ(world->TextureSize[1], 16);
  const TextureBlock& block = *world->Textures[1];
  // The block is stored column by column with 64 texels from one column to the next, even though
  // this texture has a side of 16. So u = 5, v = 2 is texel 322, and 5 % 4 = 1 makes it green.
  for (int u = 0; u < 16; ++u) {
    const std::uint8_t expected[] = {TexelValue('R'), TexelValue('G'), TexelValue('N'), 255};
    for (int v = 0; v < 16; ++v) ASSERT_EQ(block[static_cast<std::size_t>(u * 64 + v)], expected[u % 4]) << u;
  }
}

TEST(TexConv, ATextureFileBecomesAPngAtAnyScale) {
  ScratchDir dir;
  const Outcome o =
      Tool(RunTexConv, {(kData / "Textures" / "spAid.dat").string(), (dir / "aid.png").string(), "--scale", "3"});
  ASSERT_EQ(o.Code, 0) << o.Err;
  const RgbaImage image = ReadPng(dir / "aid.png");
  // The texture has 64 texels a side and each becomes 3 pixels: 64 x 3 = 192.
  EXPECT_EQ(image.Width, 192);
  EXPECT_EQ(image.Height, 192);
  EXPECT_EQ(image.Pixels[3], 0);  // the corner is transparent
  // Back again, at scale 1, gives the same texture file.
  const Outcome back = Tool(RunTexConv, {(dir / "aid.png").string(), (dir / "aid.dat").string()});
  EXPECT_EQ(back.Code, 1);  // 192 x 192 is too large
  // Without --scale a texel becomes one pixel, so the picture stays within the 64 x 64 limit and
  // can go back. Both steps are asserted because the next one reads the file they write.
  ASSERT_EQ(Tool(RunTexConv, {(kData / "Textures" / "spAid.dat").string(), (dir / "aid1.png").string()}).Code, 0);
  ASSERT_EQ(Tool(RunTexConv, {(dir / "aid1.png").string(), (dir / "aid.dat").string()}).Code, 0);
  EXPECT_EQ(ReadWholeFile(dir / "aid.dat"), ReadWholeFile(kData / "Textures" / "spAid.dat"));
}

TEST(TexConv, RejectsPicturesTheGameWouldMisread) {
  ScratchDir dir;
  struct Case {
    int Width, Height;
    const char* Reason;
  };
  // Each picture breaks one rule and keeps those named before it: 128 x 128 is square but too
  // large, 64 x 32 fits but is not square, and 24 x 24 is square and fits but has a side the game
  // doesn't take.
  const Case cases[] = {{128, 128, "at most 64 x 64"}, {64, 32, "must be square"}, {24, 24, "side must be"}};
  for (const Case& c : cases) {
    const fs::path png = dir / ('p' + std::to_string(c.Width) + 'x' + std::to_string(c.Height) + ".png");
    WriteRgbaPng(png, Stripes(c.Width, c.Height));
    const Outcome o = Tool(RunTexConv, {png.string(), (dir / "out.dat").string()});
    ExpectOneLineError(o, png.string());
    EXPECT_NE(o.Err.find(c.Reason), std::string::npos) << o.Err;
    // The three cases share this output name, so a file written by one of them would also fail
    // those after it.
    EXPECT_FALSE(fs::exists(dir / "out.dat"));
  }
}

TEST(TexConv, BadInputGetsOneLine) {
  ScratchDir dir;
  WriteTextFile(dir / "not-a.png", "hello");
  // Used twice below: as input for a PNG it fails on its line ends, but as input for another .dat
  // it fails on the pair of names, before its contents matter.
  WriteTextFile(dir / "lf.dat", "2\nRG\nbw\n");
  ExpectOneLineError(Tool(RunTexConv, {(dir / "missing.png").string(), (dir / "x.dat").string()}), "missing.png");
  ExpectOneLineError(Tool(RunTexConv, {(dir / "not-a.png").string(), (dir / "x.dat").string()}), "not-a.png");
  ExpectOneLineError(Tool(RunTexConv, {(dir / "lf.dat").string(), (dir / "x.png").string()}), "LF line ends");
  ExpectOneLineError(Tool(RunTexConv, {(dir / "lf.dat").string(), (dir / "x.dat").string()}), "becomes a PNG");
  // Neither a.png here nor the one two cases down is ever written, so the complaint about the
  // arguments has to come before the input is opened.
  ExpectOneLineError(Tool(RunTexConv, {(dir / "a.png").string(), (dir / "b.png").string()}), "becomes a texture");
  ExpectOneLineError(Tool(RunTexConv, {"--bogus"}), "--bogus");
  ExpectOneLineError(Tool(RunTexConv, {(dir / "a.png").string()}), "give IN and OUT");
  ExpectOneLineError(Tool(RunTexConv, {"--contact-sheet", (dir / "nowhere").string(), (dir / "s.png").string()}),
                     "nowhere");
}

TEST(TexConv, ContactSheetOfADataFolderOrATexturesFolder) {
  ScratchDir dir;
  // Both spellings of the source must work. The second run writes over the sheet of the first.
  for (const fs::path& source : {kData, kData / "Textures"}) {
    const Outcome o = Tool(RunTexConv, {"--contact-sheet", source.string(), (dir / "sheet.png").string()});
    ASSERT_EQ(o.Code, 0) << o.Err;
    const RgbaImage sheet = ReadPng(dir / "sheet.png");
    // These are lower bounds, not the exact size: the sheet must be larger than the 768 x 384
    // pixels that 18 squares of 128 take in six columns and three rows.
    EXPECT_GT(sheet.Width, 6 * 128);
    EXPECT_GT(sheet.Height, 3 * 128);
  }
  // A folder that lacks one texture is named with the file that is missing.
  fs::copy(kData / "Textures", dir / "Textures");
  fs::remove(dir / "Textures" / "pergo.dat");
  ExpectOneLineError(Tool(RunTexConv, {"--contact-sheet", (dir / "Textures").string(), (dir / "s.png").string()}),
                     "pergo.dat");
}

TEST(TexGen, WritesTheSeventeenFiles) {
  ScratchDir dir;
  const Outcome o = Tool(RunTexGen, {"-o", dir.Path().string()});
  ASSERT_EQ(o.Code, 0) << o.Err;
  for (int slot = 1; slot <= kTextureSlots; ++slot) {
    // Compared with the painter's own text, so the tool may add or change nothing on the way to
    // the file. Slots count from 1.
    EXPECT_EQ(ReadWholeFile(dir / SlotFileName(slot)), TextureFileText(PaintTexture(slot))) << slot;
  }
  // The output folder must exist already; the tool doesn't create it.
  ExpectOneLineError(Tool(RunTexGen, {"-o", (dir / "nowhere").string()}), "nowhere: not a folder");
  ExpectOneLineError(Tool(RunTexGen, {}), "--out");
}

TEST(MapGen, WritesTheMazeOfTheSeed) {
  ScratchDir dir;
  const Outcome o = Tool(RunMapGen, {"--seed", "12", "-o", (dir / "Map.Txt").string()});
  ASSERT_EQ(o.Code, 0) << o.Err;
  EXPECT_EQ(ReadWholeFile(dir / "Map.Txt"), MapFileText(GenerateMaze(12)));
  // Without -o the map goes to standard output, the same text as in the file. Without --seed it is
  // the map of kShippedMapSeed.
  EXPECT_EQ(Tool(RunMapGen, {"--seed", "12"}).Out, MapFileText(GenerateMaze(12)));
  EXPECT_EQ(Tool(RunMapGen, {}).Out, MapFileText(GenerateMaze(kShippedMapSeed)));
  ExpectOneLineError(Tool(RunMapGen, {"--seed", "twelve"}), "twelve");
  // A negative seed is refused by name, not wrapped round to a huge unsigned one.
  ExpectOneLineError(Tool(RunMapGen, {"--seed", "-5"}), "-5");
  ExpectOneLineError(Tool(RunMapGen, {"-o", (dir / "no" / "such" / "Map.Txt").string()}), "Map.Txt");
}

// Runs a tool in a child process whose files may not grow past `bytes`
// (SIGXFSZ ignored, so a longer write fails as on a full disk).
Outcome ToolWithFileLimit(rlim_t bytes, Command command, std::vector<std::string> args) {
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return {};
  // The limit needs a process of its own: it would hold for every later test in this one, and a
  // lowered hard limit can't be raised again without privileges.
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe_fds[0]);
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{bytes, bytes};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const Outcome o = Tool(command, std::move(args));
    // The outcome crosses the pipe as the exit code, a line feed and then the error text. Standard
    // output is not sent, so Out stays empty for the caller.
    const std::string report = std::to_string(o.Code) + "\n" + o.Err;
    // The limit holds for files, not for pipes, so the report still gets through. The child then
    // leaves by _exit, which skips the exit handlers and the buffered output it inherited from the
    // test process.
    [[maybe_unused]] const ssize_t written = ::write(pipe_fds[1], report.data(), report.size());
    ::_exit(0);
  }
  ::close(pipe_fds[1]);
  std::string report;
  char buffer[4096];
  // Reading ends when the last write end is closed, which is why the parent closes its own copy
  // first. It reads before it waits, so a child with a long report can't block on a full pipe
  // while the parent waits for it.
  for (ssize_t n; (n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0;) report.append(buffer, static_cast<std::size_t>(n));
  ::close(pipe_fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  Outcome o;
  const std::size_t line_end = report.find('\n');
  // A child that died before it could report leaves no line feed here, and the caller gets the
  // code -1.
  if (line_end == std::string::npos) return o;
  o.Code = std::stoi(report.substr(0, line_end));
  o.Err = report.substr(line_end + 1);
  return o;
}

TEST(Tools, AFailedWriteKeepsTheModdersOldFile) {
  // Each tool writes a file of some kilobytes over one the modder already
  // has; with no room for the new one, the old one must stay whole.
  ScratchDir dir;
  const std::string old_text = "the modder's own file\n";
  const fs::path png = dir / "brick.png";
  // A full 64 x 64 texture, because its file holds at least 4096 characters, one for each texel,
  // and so can't fit into the 1024 bytes allowed below. Map.Txt is as long: 64 rows of 66 bytes.
  WriteRgbaPng(png, TextureToRgba(PaintTexture(1), 1));
  const fs::path textures = dir / "Textures";
  fs::create_directories(textures);
  struct Case {
    Command Run;
    std::vector<std::string> Args;
    fs::path Target;
    std::string Noun;
  };
  // RunTexGen has many files to write, but it must stop at the first that fails, so its target is
  // the file of slot 1.
  const Case cases[] = {
      {RunMapGen, {"-o", (dir / "Map.Txt").string()}, dir / "Map.Txt", "map file"},
      {RunTexConv, {png.string(), (dir / "tex1.dat").string()}, dir / "tex1.dat", "texture file"},
      {RunTexGen, {"-o", textures.string()}, textures / SlotFileName(1), "texture file"},
  };
  for (const Case& c : cases) {
    WriteTextFile(c.Target, old_text, c.Noun);
    const Outcome o = ToolWithFileLimit(1024, c.Run, c.Args);
    EXPECT_EQ(o.Code, 1) << c.Target;
    // The whole of standard error is compared. "File too large" is the system's text for the error
    // that a write past the limit gives once SIGXFSZ is ignored.
    EXPECT_EQ(o.Err, c.Target.string() + ": cannot write the " + c.Noun + " (File too large)\n");
    EXPECT_EQ(ReadWholeFile(c.Target), old_text) << c.Target;
    // Nothing is left beside it either.
    for (const auto& entry : fs::directory_iterator(c.Target.parent_path())) {
      EXPECT_EQ(entry.path().filename().string().find(".part"), std::string::npos) << entry.path();
    }
  }
}

TEST(MapCheck, PassesTheShippedMapAndDrawsIt) {
  ScratchDir dir;
  const Outcome o =
      Tool(RunMapCheck, {(kData / "Map.Txt").string(), "--png", (dir / "maze.png").string(), "--scale", "3"});
  EXPECT_EQ(o.Code, 0) << o.Out << o.Err;
  EXPECT_TRUE(o.Err.empty());
  EXPECT_NE(o.Out.find("verdict: the game reads this map as written; 0 errors, 0 warnings"), std::string::npos)
      << o.Out;
  EXPECT_EQ(ReadPng(dir / "maze.png").Width, 192);
}

TEST(MapCheck, FailsABrokenMapWithOneLineAndTheFullReport) {
  ScratchDir dir;
  testing::BoxMap m;
  m.Put(0, 3, ' ');
  m.Wall(9, 9, 11, 11);
  m.Put(10, 10, ' ');
  WriteTextFile(dir / "Map.Txt", m.Text());
  const Outcome o = Tool(RunMapCheck, {(dir / "Map.Txt").string(), "--png", (dir / "maze.png").string()});
  // Standard error carries the count and the first finding only; both findings stand in the report
  // on standard output.
  ExpectOneLineError(o, (dir / "Map.Txt").string() + ": the map fails the check with 2 errors; the first: ");
  EXPECT_NE(o.Out.find("error: row 0, column 3"), std::string::npos) << o.Out;
  EXPECT_NE(o.Out.find("error: row 10, column 10"), std::string::npos) << o.Out;
  // The picture is drawn for a map that fails as well, so that the modder can see where it is
  // broken.
  EXPECT_TRUE(fs::exists(dir / "maze.png"));
}

TEST(MapCheck, BadInputGetsOneLine) {
  ScratchDir dir;
  ExpectOneLineError(Tool(RunMapCheck, {(dir / "Map.Txt").string()}), "Map.Txt");
  ExpectOneLineError(Tool(RunMapCheck, {dir.Path().string()}), dir.Path().string());
  ExpectOneLineError(Tool(RunMapCheck, {}), "MAP");
  ExpectOneLineError(Tool(RunMapCheck, {(kData / "Map.Txt").string(), "--scale", "99"}), "99");
}

TEST(Tools, HelpExitsZero) {
  // Help has to win over missing arguments: without --help, RunMapCheck lacks its MAP here and
  // RunTexGen its --out, and both would exit with 1.
  for (Command c : {RunMapGen, RunMapCheck, RunTexConv, RunTexGen}) {
    const Outcome o = Tool(c, {"--help"});
    EXPECT_EQ(o.Code, 0);
    EXPECT_NE(o.Out.find("Usage"), std::string::npos) << o.Out;
  }
}

}  // namespace
}  // namespace dk::tools
