/*
 * Runs four command-line programs that make a maze, check a map, convert textures and paint the
 * built-in texture set. Each Run function binds its options to local variables, passes the
 * arguments to Parse, and goes on only when Parse gives no exit code. The real work is done by
 * calls into the maze, map-check, texture and contact-sheet code; here the results become files,
 * messages on the two streams and an exit code. The functions share no state, so each can be run
 * by itself and in any order.
 */
#include "commands.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iostream>
#include <optional>
#include <set>

#include "base/os.h"
#include "contact_sheet.h"
#include "map_check.h"
#include "maze.h"
#include "texture_art.h"
#include "texture_image.h"

namespace dk::tools {

namespace {

namespace fs = std::filesystem;

// Parses the command line; on --help prints the help and gives 0, on a bad
// argument prints one line and gives 1, otherwise gives nothing.
std::optional<int> Parse(CLI::App& app, int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  // CLI::Success derives from CLI::ParseError, so its handler has to come first. In the other
  // order --help would be reported as a bad argument and give 1.
  try {
    app.parse(argc, argv);
  } catch (const CLI::Success&) {
    out << app.help();
    return 0;
  } catch (const CLI::ParseError& e) {
    err << app.get_name() << ": " << e.what() << " (see --help)\n";
    return 1;
  }
  return std::nullopt;
}

// Ignores case, so "wall.PNG" counts as a picture. The extension includes its dot, which is why
// the comparison is with ".png".
bool EndsWithPng(const fs::path& p) {
  std::string ext = Utf8OfPath(p.extension());
  // The unsigned char parameter matters: std::tolower is undefined for a negative value other than
  // EOF, and a UTF-8 byte above 127 can be negative as a plain char.
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext == ".png";
}

}  // namespace

// Builds the whole map text in memory before it touches the output, so the choice between stream
// and file is made only once the maze exists.
int RunMapGen(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  CLI::App app{"Makes a maze for the game, the same maze for the same seed. The shipped data/Map.Txt is seed " +
                   std::to_string(kShippedMapSeed) + ".",
               "droskelm-mapgen"};
  std::uint64_t seed = kShippedMapSeed;
  std::string output = "-";
  app.add_option("--seed", seed, "Seed of the maze, a whole number from 0")
      ->type_name("N")
      ->check(CLI::Validator(
          [](std::string& value) {
            // A CLI11 validator gives an empty string for a good value and the error text
            // otherwise. Testing for digits alone turns away "-1", "+5" and "1e3".
            return value.find_first_not_of("0123456789") == std::string::npos && !value.empty()
                       ? std::string()
                       : "a seed is a whole number from 0, not " + value;
          },
          ""))
      ->capture_default_str();
  app.add_option("-o,--output", output, "Map file to write; - for standard output")
      ->type_name("FILE")
      ->capture_default_str();
  if (auto code = Parse(app, argc, argv, out, err)) return *code;

  const std::string text = MapFileText(GenerateMaze(seed));
  // With "-" only the map text goes to `out`, without a status line, so redirected output is
  // itself a map file.
  if (output == "-") {
    out << text;
    return 0;
  }
  try {
    WriteTextFile(PathFromUtf8(output), text, "map file");
  } catch (const ToolError& e) {
    err << e.what() << "\n";
    return 1;
  }
  out << output << ": maze from seed " << seed << "\n";
  return 0;
}

// Prints the full report first, then draws the picture if asked, and settles the exit code last. A
// map that fails the check therefore still gets its report and its picture.
int RunMapCheck(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  CLI::App app{
      "Checks a map file the way the game reads it: layout and line ends, the start, the outer wall, "
      "that every free cell can be reached, room for monsters and bottles, and the wall textures. "
      "Exits with 1 when the game would misread the map or it cannot be played.",
      "droskelm-mapcheck"};
  std::string map;
  std::string png;
  int scale = 8;
  app.add_option("MAP", map, "The map file (Map.Txt)")->required()->type_name("FILE");
  app.add_option("--png", png, "Also draw the maze into a PNG picture")->type_name("FILE");
  app.add_option("--scale", scale, "Pixels per cell in the picture")->check(CLI::Range(1, 32))->capture_default_str();
  if (auto code = Parse(app, argc, argv, out, err)) return *code;

  MapReport report;
  try {
    report = CheckMapFile(PathFromUtf8(map));
  } catch (const LoadError& e) {
    err << e.what() << "\n";
    return 1;
  }
  out << FormatReport(report);
  // Without a grid there are no cells to draw. That is the case for an empty file or one whose map
  // could not be loaded; --png is then passed over and the errors below decide the exit code.
  if (!png.empty() && report.HasGrid) {
    try {
      WriteRgbaPng(PathFromUtf8(png), MapPicture(report, scale));
      out << png << ": picture of the maze\n";
    } catch (const std::exception& e) {
      err << e.what() << "\n";
      return 1;
    }
  }
  // Errors.front() needs at least one entry, so this block relies on Passed() being false only
  // when Errors is not empty.
  if (!report.Passed()) {
    err << map << ": the map fails the check with " << report.Errors.size()
        << (report.Errors.size() == 1 ? " error" : " errors") << "; the first: " << report.Errors.front() << "\n";
    return 1;
  }
  return 0;
}

int RunTexConv(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  CLI::App app{
      "Converts a PNG picture into a texture file (each pixel the nearest colour letter, alpha below 128 "
      "transparent; square, side 1, 2, 4, 8, 16, 32 or 64) and a texture file back into a PNG. "
      "The direction follows IN: a .png file becomes a texture file, anything else is read as a texture "
      "file and becomes a PNG.",
      "droskelm-texconv"};
  std::string in, outfile;
  int scale = 1;
  std::vector<std::string> sheet;
  // IN and OUT are not marked as required, because --contact-sheet replaces them. Their presence
  // is checked by hand further down.
  app.add_option("IN", in, "Picture or texture file to read")->type_name("FILE");
  app.add_option("OUT", outfile, "Texture file or picture to write")->type_name("FILE");
  app.add_option("--scale", scale, "Pixels per texel when writing a PNG")
      ->check(CLI::Range(1, 16))
      ->capture_default_str();
  app.add_option("--contact-sheet", sheet,
                 "All seventeen textures of a Textures folder (or of a data folder) on "
                 "one PNG")
      ->expected(2)
      ->type_name("DIR OUT.png");
  if (auto code = Parse(app, argc, argv, out, err)) return *code;

  try {
    if (!sheet.empty()) {
      // Positional arguments are filled in order, so OUT cannot be set while IN is empty and
      // testing IN covers both.
      if (!in.empty()) {
        err << "droskelm-texconv: --contact-sheet takes no other files\n";
        return 1;
      }
      WriteRgbaPng(PathFromUtf8(sheet[1]), ContactSheet(ReadTextureSet(PathFromUtf8(sheet[0]))));
      out << sheet[1] << ": contact sheet of " << sheet[0] << "\n";
      return 0;
    }
    if (in.empty() || outfile.empty()) {
      err << "droskelm-texconv: give IN and OUT, or --contact-sheet DIR OUT.png (see --help)\n";
      return 1;
    }
    // Only the name of IN picks the direction; the contents are not looked at. The name of OUT
    // must then fit the other kind, which keeps a PNG from being written over with texture text or
    // the reverse.
    if (EndsWithPng(in)) {
      if (EndsWithPng(outfile)) {
        err << outfile << ": a PNG becomes a texture file; name the output e.g. tex1.dat\n";
        return 1;
      }
      const RgbaImage image = ReadPng(PathFromUtf8(in));
      const TextureImage texture = TextureFromRgba(image, in);
      int clear = 0, approximate = 0;
      std::set<std::uint8_t> used;
      for (int v = 0; v < texture.Side; ++v) {
        for (int u = 0; u < texture.Side; ++u) {
          const std::uint8_t t = texture.At(u, v);
          // Pairs texel (u, v) with pixel (u, v), four bytes per pixel. In a picture 16 wide, u =
          // 3 and v = 2 give pixel 35 and byte 140.
          const std::uint8_t* p = &image.Pixels[static_cast<std::size_t>((v * image.Width + u) * 4)];
          if (t == kClear) {
            ++clear;
            continue;
          }
          used.insert(t);
          // Transparent texels were skipped above, so this counts visible pixels whose red, green
          // and blue differ from the chosen palette colour. It counts pixels, not distinct
          // colours.
          if (!(PaletteRgb(t) == Rgb{p[0], p[1], p[2]})) ++approximate;
        }
      }
      WriteTextFile(PathFromUtf8(outfile), TextureFileText(texture), "texture file");
      out << outfile << ": " << texture.Side << " x " << texture.Side << " texture, " << used.size()
          << " colour letters, " << clear << " transparent texels";
      if (approximate > 0) out << "; " << approximate << " pixels were not palette colours and took the nearest";
      out << "\n";
      return 0;
    }
    if (!EndsWithPng(outfile)) {
      err << outfile << ": a texture file becomes a PNG; name the output e.g. tex1.png\n";
      return 1;
    }
    const TextureImage texture = ReadTextureFile(PathFromUtf8(in));
    // The scale applies only in this direction; the PNG-to-texture branch never uses it.
    WriteRgbaPng(PathFromUtf8(outfile), TextureToRgba(texture, scale));
    out << outfile << ": " << texture.Side << " x " << texture.Side << " texture as a picture\n";
    return 0;
  } catch (const std::exception& e) {
    err << e.what() << "\n";
    return 1;
  }
}

int RunTexGen(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  CLI::App app{"Paints the seventeen shipped textures into a folder (data/Textures), the same texels every time.",
               "droskelm-texgen"};
  std::string dir;
  app.add_option("-o,--out", dir, "Folder to write the texture files into")->required()->type_name("DIR");
  if (auto code = Parse(app, argc, argv, out, err)) return *code;

  // The folder has to exist already; it is not created here.
  if (!fs::is_directory(PathFromUtf8(dir))) {
    err << dir << ": not a folder\n";
    return 1;
  }
  try {
    // Slots count from 1. Files are written and listed one at a time, so a failure at slot 5
    // leaves slots 1 to 4 written and already named on `out`.
    for (int slot = 1; slot <= kTextureSlots; ++slot) {
      const fs::path file = PathFromUtf8(dir) / SlotFileName(slot);
      WriteTextFile(file, TextureFileText(PaintTexture(slot)), "texture file");
      out << Utf8OfPath(file) << "\n";
    }
  } catch (const ToolError& e) {
    err << e.what() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace dk::tools
