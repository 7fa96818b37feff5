/*
 * Checks a map in two ways, as raw bytes for its line layout and as the grid the game's own loader
 * makes of them, and gathers the findings in one MapReport. CheckMap loads the map, works out on
 * which file line the rows begin, and then runs the separate checks, which add errors, warnings
 * and counts to the report. Later steps read what earlier ones stored, above all the start cell,
 * where a negative StartRow means there is no usable start. FormatReport turns the finished report
 * into text and MapPicture turns it into an image.
 */
#include "map_check.h"

#include <cmath>
#include <memory>
#include <queue>
#include <sstream>

#include "base/os.h"
#include "world/data_files.h"
#include "world/map.h"
#include "world/text_reader.h"

namespace dk::tools {

namespace {

constexpr int kN = kMapSize;
constexpr Real kFar = 10.0_r;
constexpr std::size_t kMaxListed = 12;  // positions named per warning before "and N more"

// A map row r stands on file line r + 1 + (the lines the start numbers took).
std::string Where(int r, int c, int first_row_line) {
  // Rows and columns count from 0 as in the grid, while file lines and characters count from 1, so
  // column 0 is character 1.
  return "row " + std::to_string(r) + ", column " + std::to_string(c) + " (line " + std::to_string(r + first_row_line) +
         ", character " + std::to_string(c + 1) + ")";
}

std::string Plural(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string Number(Real v) {
  return ToDecimal(v, 10);
}

// The lines of the map rows as the game's reader cuts them: a CR ends a line
// (with an LF right after it), an LF alone is just a character of the line.
struct Line {
  std::string Text;
  bool EndedByCr = false, EndedByCrLf = false;
};
// Example: "ab\r\nc" gives "ab", ended by CR LF, and "c" with neither flag set. An empty line in
// the middle is kept, because it still takes up a map row.
std::vector<Line> SplitLines(const std::string& bytes, std::size_t from) {
  std::vector<Line> lines;
  Line line;
  for (std::size_t i = from; i < bytes.size(); ++i) {
    if (bytes[i] == '\r') {
      line.EndedByCr = true;
      if (i + 1 < bytes.size() && bytes[i + 1] == '\n') {
        line.EndedByCrLf = true;
        ++i;
      }
      lines.push_back(std::move(line));
      // The line was moved from and its flags are still set, so it has to be replaced before the
      // next characters go in.
      line = Line{};
    } else {
      line.Text.push_back(bytes[i]);
    }
  }
  // Keeps a last line that has no line end, but adds no empty line after a final CR LF.
  if (!line.Text.empty()) lines.push_back(std::move(line));
  return lines;
}

// Looks at the raw lines, since the loaded grid no longer shows whether a wall came from the file
// or from a line that was too short.
void CheckLayout(const std::string& bytes, std::size_t rows_from, int first_row_line, MapReport& report) {
  const std::vector<Line> lines = SplitLines(bytes, rows_from);
  bool bare_lf = false, lone_cr = false;
  for (std::size_t i = 0; i < lines.size() && i < static_cast<std::size_t>(kN); ++i) {
    const int row = static_cast<int>(i);
    const std::string at = "row " + std::to_string(row) + " (line " + std::to_string(row + first_row_line) + ")";
    const Line& line = lines[i];
    // A line feed inside the text means two or more file lines ran together, so its length says
    // nothing about one row. Only the first such line is reported, but the length test is skipped
    // for all of them.
    if (line.Text.find('\n') != std::string::npos) {
      if (!bare_lf) {
        report.Errors.push_back(at +
                                ": a line feed without a carriage return; the game reads it as a cell and "
                                "runs on into the next line");
      }
      bare_lf = true;
      continue;
    }
    const std::size_t length = line.Text.size();
    if (length < static_cast<std::size_t>(kN)) {
      report.Errors.push_back(at + ": " + std::to_string(length) +
                              " cells; the game takes the line end as walls and the next line's start as the "
                              "rest of the row, then skips that line");
    } else if (length > static_cast<std::size_t>(kN)) {
      report.Errors.push_back(at + ": " + std::to_string(length) + " characters; the game ignores the last " +
                              std::to_string(length - static_cast<std::size_t>(kN)));
    }
    if (line.EndedByCr && !line.EndedByCrLf && !lone_cr) {
      report.Warnings.push_back(at +
                                ": the line ends with a carriage return alone; the game reads it, but write "
                                "CR LF");
      lone_cr = true;
    }
  }
  if (lines.size() < static_cast<std::size_t>(kN)) {
    report.Errors.push_back("only " + Plural(lines.size(), "map row", "map rows") +
                            " of 64; the game reads the missing cells as walls");
  }
  for (std::size_t i = static_cast<std::size_t>(kN); i < lines.size(); ++i) {
    // Blanks, tabs and the 0x1A character after the last row are passed over. The first line with
    // anything else gives the one warning, which covers the rest too.
    if (lines[i].Text.find_first_not_of(" \t\x1a") != std::string::npos) {
      report.Warnings.push_back("line " + std::to_string(static_cast<int>(i) + first_row_line) +
                                " and after: text after the 64 map rows is ignored");
      break;
    }
  }
}

// Player X runs along rows and Y along columns. The messages add 0.5 to get back to the numbering
// of the file: 2 in the file is 1.5 here, the middle of row 1.
void CheckStart(const World& world, MapReport& report) {
  report.StartX = world.PlayerX;
  report.StartY = world.PlayerY;
  const std::string start = "the start (" + Number(world.PlayerX + 0.5_r) + " " + Number(world.PlayerY + 0.5_r) + ")";
  // This has to come before the cell lookup below, because At takes a row and column that must lie
  // within the grid. The upper bound is exclusive: 64 would truncate to row 64, one past the last.
  if (!(world.PlayerX >= 0_r && world.PlayerX < Real(kN) && world.PlayerY >= 0_r && world.PlayerY < Real(kN))) {
    report.Errors.push_back(start + " lies outside the map; both numbers must be 1..64");
    return;
  }
  report.StartRow = Trunc(world.PlayerX);
  report.StartCol = Trunc(world.PlayerY);
  if (report.At(report.StartRow, report.StartCol) != 0) {
    report.Errors.push_back(start + " is in a wall: row " + std::to_string(report.StartRow) + ", column " +
                            std::to_string(report.StartCol));
    // Takes back the start cell, so that the flood fill, the distance counts and the start marker
    // are all left out for a start inside a wall.
    report.StartRow = report.StartCol = -1;
    return;
  }
  // A whole number in the file always ends up with a fraction of 0.5, so any other fraction means
  // the file holds a broken number.
  if (Frac(world.PlayerX) != 0.5_r || Frac(world.PlayerY) != 0.5_r) {
    report.Warnings.push_back(start + " is not at the middle of a cell; write whole numbers");
  }
  if (IsBlocked(world, world.PlayerX, world.PlayerY)) {
    report.Warnings.push_back(start + " lies within 0.2 of a wall");
  }
}

void CheckBorder(int first_row_line, MapReport& report) {
  for (int r = 0; r < kN; ++r) {
    for (int c = 0; c < kN; ++c) {
      // Corners belong to two edges but are visited once, so each open cell gives one error and
      // one OpenBorder entry.
      const bool edge = r == 0 || r == kN - 1 || c == 0 || c == kN - 1;
      if (edge && report.At(r, c) == 0) {
        report.OpenBorder.push_back({r, c});
        report.Errors.push_back(Where(r, c, first_row_line) + ": the outer wall is open");
      }
    }
  }
}

// Flood-fills from the start through the four side neighbours, then goes over all free cells to
// find dead ends, far cells and cells the fill missed. Needs CheckStart to have run, since it
// reads StartRow, StartX and StartY. Without a start cell only the free cells and dead ends are
// counted.
void CheckReach(const World& world, int first_row_line, MapReport& report) {
  const int dr[4] = {-1, 0, 1, 0}, dc[4] = {0, 1, 0, -1};
  for (int i = 0; i < kMapCells; ++i) {
    if (report.Cells[static_cast<std::size_t>(i)] == 0) ++report.FreeCells;
  }
  if (report.StartRow >= 0) {
    std::queue<Cell> queue;
    report.Reached[static_cast<std::size_t>(CellIndex(report.StartRow, report.StartCol))] = true;
    queue.push({report.StartRow, report.StartCol});
    while (!queue.empty()) {
      const Cell at = queue.front();
      queue.pop();
      ++report.ReachedCells;
      for (int d = 0; d < 4; ++d) {
        const int r = at.Row + dr[d], c = at.Col + dc[d];
        // The bounds come first, since an open outer wall lets the fill step off the grid and At
        // must not see such a position.
        if (r < 0 || r >= kN || c < 0 || c >= kN || report.At(r, c) != 0) continue;
        if (report.Reached[static_cast<std::size_t>(CellIndex(r, c))]) continue;
        // Marking a cell when it is queued, not when it is taken out, keeps two neighbours from
        // queueing it twice and so keeps ReachedCells exact.
        report.Reached[static_cast<std::size_t>(CellIndex(r, c))] = true;
        queue.push({r, c});
      }
    }
  }
  for (int r = 0; r < kN; ++r) {
    for (int c = 0; c < kN; ++c) {
      if (report.At(r, c) != 0) continue;
      int open = 0;
      for (int d = 0; d < 4; ++d) {
        const int nr = r + dr[d], nc = c + dc[d];
        if (nr >= 0 && nr < kN && nc >= 0 && nc < kN && report.At(nr, nc) == 0) ++open;
      }
      // Exactly one open neighbour makes a dead end. A free cell walled in on all four sides has
      // none and is not listed here.
      if (open == 1) report.DeadEnds.push_back({r, c});
      if (report.StartRow >= 0) {
        const Real x = Real(r) + 0.5_r - report.StartX, y = Real(c) + 0.5_r - report.StartY;
        // Measures from the middle of the cell, and exactly 10 is not far: from a start at (1.5,
        // 1.5), the cell in row 7, column 9 is 6 and 8 away, which makes 10 and does not count.
        // Cells that cannot be reached are counted as well.
        if (Sqrt(x * x + y * y) > kFar) ++report.FarCells;
        if (!report.Reached[static_cast<std::size_t>(CellIndex(r, c))]) {
          report.Unreachable.push_back({r, c});
          report.Errors.push_back(Where(r, c, first_row_line) +
                                  ": free cell that cannot be reached from the start (bottles and monsters may be "
                                  "placed there)");
        }
      }
    }
  }
  if (report.StartRow < 0) return;
  // Asks the world code itself whether a place exists, rather than going by FarCells, which looks
  // only at cell middles. The count serves just for the milder warning below.
  if (!HasFreePlaceBeyond(world, report.StartX, report.StartY, kFar)) {
    report.Errors.push_back(
        "no free place farther than 10 from the start: the game cannot place the monsters and "
        "bottles");
  } else if (report.FarCells < kFewFarCells) {
    report.Warnings.push_back("only " + Plural(static_cast<std::size_t>(report.FarCells), "free cell", "free cells") +
                              " farther than 10 from the start, where 60 monsters and 40 bottles are placed");
  }
}

void CountTextures(int first_row_line, MapReport& report) {
  std::vector<std::string> plain;
  for (int r = 0; r < kN; ++r) {
    for (int c = 0; c < kN; ++c) {
      const std::uint8_t v = report.At(r, c);
      // The cell value is the index, so floor cells are counted under 0 and untextured walls under
      // their own value above 17.
      ++report.CellsOfValue[v];
      if (v > kTextureSlots) plain.push_back(Where(r, c, first_row_line));
    }
  }
  if (!plain.empty()) {
    std::string list;
    // With 15 such cells the first 12 are named and "and 3 more" follows.
    for (std::size_t i = 0; i < plain.size() && i < kMaxListed; ++i) list += (i ? "; " : "") + plain[i];
    if (plain.size() > kMaxListed) list += "; and " + std::to_string(plain.size() - kMaxListed) + " more";
    report.Warnings.push_back(Plural(plain.size(), "wall cell has", "wall cells have") +
                              " no texture (a character other than a blank or 0..9 : ; < = > ? @ A) and "
                              "show one flat colour: " +
                              list);
  }
}

// Reads CellsOfValue, so CountTextures has to run first. Slots in use are listed as "slot:count",
// for example " 3:20".
std::string TextureSummary(const MapReport& report) {
  std::string s = "walls by texture slot:";
  std::string unused;
  for (int v = 1; v <= kTextureSlots; ++v) {
    const int n = report.CellsOfValue[static_cast<std::size_t>(v)];
    if (n > 0) {
      s += ' ';
      s += std::to_string(v);
      s += ':';
      s += std::to_string(n);
    }
    // Only slots 1 to 9 are named as unused; a missing slot from 10 to 17 goes unmentioned.
    if (n == 0 && v <= 9) {
      unused += ' ';
      unused += std::to_string(v);
    }
  }
  int plain = 0;
  for (int v = kTextureSlots + 1; v < 256; ++v) plain += report.CellsOfValue[static_cast<std::size_t>(v)];
  if (plain > 0) s += " untextured:" + std::to_string(plain);
  if (!unused.empty()) s += " (wall textures not used:" + unused + ")";
  return s;
}

}  // namespace

// Finds as much as it can in one pass: only an empty file or a failed load ends the work early,
// and both return before HasGrid is set. The order of the checks is also the order of the errors,
// and the command line quotes the first one.
MapReport CheckMap(const std::string& input, const std::string& name) {
  MapReport report;
  report.Name = name;
  if (input.empty()) {
    report.Errors.push_back("the file is empty");
    return report;
  }
  std::string bytes = input;
  if (HasLfOnlyLineEnds(input)) {
    report.Errors.push_back(
        "the file has LF line ends; the game needs CR LF and refuses it (convert it, e.g. with "
        "unix2dos); the rest of this report reads it as if converted");
    // Puts a CR before each LF, so "a\nb\n" becomes "a\r\nb\r\n". The number of lines stays the
    // same, and the line numbers in the report still fit the user's file.
    bytes.clear();
    for (char ch : input) {
      if (ch == '\n') bytes.push_back('\r');
      bytes.push_back(ch);
    }
  }

  auto world = std::make_unique<World>();
  try {
    LoadMapFromText(*world, bytes, name);
  } catch (const LoadError& e) {
    std::string what = e.what();
    // The report prints the name once at its top, so the same name at the front of the loader's
    // message is cut off.
    if (what.rfind(name + ": ", 0) == 0) what = what.substr(name.size() + 2);
    report.Errors.push_back(what);
    return report;
  }
  report.HasGrid = true;
  std::copy(world->MapGrid.begin(), world->MapGrid.end(), report.Cells.begin());

  // Where the rows begin: after the line that holds the second start number.
  TextReader header(bytes);
  // Steps over the start numbers with the reader, which handles them on one line or on two alike.
  // Only the position it stops at is used.
  header.ReadReal(nullptr);
  header.ReadReal(nullptr);
  header.SkipLine();
  const std::size_t rows_from = header.Position();
  int header_lines = 0;
  for (std::size_t i = 0; i < rows_from; ++i) {
    if (bytes[i] == '\r') ++header_lines;
  }
  const int first_row_line = header_lines + 1;

  // CheckStart must come before CheckReach, which uses the start cell. The notes further down read
  // counts from all the checks and so have to come last.
  CheckLayout(bytes, rows_from, first_row_line, report);
  CheckStart(*world, report);
  CheckBorder(first_row_line, report);
  CheckReach(*world, first_row_line, report);
  CountTextures(first_row_line, report);

  if (report.StartRow >= 0) {
    report.Notes.push_back("start: row " + std::to_string(report.StartRow) + ", column " +
                           std::to_string(report.StartCol) + " (X " + Number(report.StartX) + ", Y " +
                           Number(report.StartY) + ")");
  }
  report.Notes.push_back(report.OpenBorder.empty()
                             ? "outer wall: closed"
                             : "outer wall: " + Plural(report.OpenBorder.size(), "cell", "cells") + " open");
  report.Notes.push_back("free cells: " + std::to_string(report.FreeCells) +
                         ", reachable from the start: " + std::to_string(report.ReachedCells));
  report.Notes.push_back("free cells farther than 10 from the start: " + std::to_string(report.FarCells));
  report.Notes.push_back("dead ends: " + std::to_string(report.DeadEnds.size()));
  report.Notes.push_back(TextureSummary(report));
  return report;
}

MapReport CheckMapFile(const std::filesystem::path& path) { return CheckMap(ReadWholeFile(path), Utf8OfPath(path)); }

// Errors come after the notes and warnings, next to the verdict, so they are still in view at the
// end of a long report.
std::string FormatReport(const MapReport& report) {
  std::string out = report.Name + "\n";
  for (const auto& n : report.Notes) out += "  " + n + "\n";
  for (const auto& w : report.Warnings) out += "  warning: " + w + "\n";
  for (const auto& e : report.Errors) out += "  error: " + e + "\n";
  out += "  verdict: ";
  out += report.Passed() ? "the game reads this map as written; " : "the map fails the check; ";
  out += Plural(report.Errors.size(), "error", "errors") + ", " +
         Plural(report.Warnings.size(), "warning", "warnings") + "\n";
  return out;
}

Rgb MapColour(std::uint8_t value) {
  // Indexed by cell value: 0 is the floor and 1 to 17 are the wall slots. The size and the test
  // below must grow with the number of slots; larger values come out black.
  static constexpr Rgb kSlot[18] = {
      {226, 222, 208},                                                   // floor
      {168, 62, 44},   {120, 120, 124}, {150, 96, 44},                   // brick, stone, wood
      {70, 128, 56},   {70, 96, 140},   {184, 160, 72},                  // moss, metal, sandstone
      {52, 84, 190},   {66, 40, 40},    {120, 100, 20},                  // tiles, basalt, panels
      {255, 80, 200},  {255, 80, 200},  {255, 80, 200}, {255, 80, 200},  // special walls
      {255, 80, 200},  {150, 226, 255}, {255, 80, 200}, {255, 80, 200},  // 15: ice
  };
  if (value < 18) return kSlot[value];
  return {0, 0, 0};
}

// Paints in layers: cells first, then dead ends, open border cells and the start, so each later
// mark covers the earlier ones. Columns run along x and rows along y; at scale 8 the picture is
// 512 pixels square.
RgbaImage MapPicture(const MapReport& report, int scale) {
  RgbaImage image;
  image.Width = kN * scale;
  image.Height = kN * scale;
  // Filling with 255 also sets every alpha byte, which `put` leaves alone, so the picture is
  // opaque.
  image.Pixels.assign(static_cast<std::size_t>(image.Width) * static_cast<std::size_t>(image.Height) * 4, 255);
  auto put = [&](int x, int y, Rgb c) {
    std::uint8_t* p = &image.Pixels[static_cast<std::size_t>((y * image.Width + x) * 4)];
    p[0] = c.R;
    p[1] = c.G;
    p[2] = c.B;
  };
  auto dot = [&](int r, int c, Rgb colour, int radius) {
    const int cx = c * scale + scale / 2, cy = r * scale + scale / 2;
    for (int y = r * scale; y < (r + 1) * scale; ++y) {
      for (int x = c * scale; x < (c + 1) * scale; ++x) {
        // Works in half pixels, so the circle is centred between pixels when the scale is even. At
        // scale 8, dx runs over -7, -5 and so on to 7; with radius 2 the limit is 16, which takes
        // in (1, 3) at 10 but not (3, 3) at 18.
        const int dx = 2 * (x - cx) + 1, dy = 2 * (y - cy) + 1;
        if (dx * dx + dy * dy <= 4 * radius * radius) put(x, y, colour);
      }
    }
  };
  for (int r = 0; r < kN; ++r) {
    for (int c = 0; c < kN; ++c) {
      const std::uint8_t v = report.At(r, c);
      Rgb colour = MapColour(v);
      if (v == 0 && report.StartRow >= 0) {
        const Real x = Real(r) + 0.5_r - report.StartX, y = Real(c) + 0.5_r - report.StartY;
        if (Sqrt(x * x + y * y) > kFar) colour = {244, 242, 232};
        // Comes after the far tint on purpose: a cell that is both far and cut off must show red.
        if (!report.Reached[static_cast<std::size_t>(CellIndex(r, c))]) colour = {230, 30, 30};
      }
      for (int y = r * scale; y < (r + 1) * scale; ++y) {
        for (int x = c * scale; x < (c + 1) * scale; ++x) {
          // A thin darker edge on walls keeps single cells countable.
          const bool edge = v != 0 && (x == (c + 1) * scale - 1 || y == (r + 1) * scale - 1) && scale >= 4;
          put(x, y,
              edge ? Rgb{static_cast<std::uint8_t>(colour.R * 3 / 4), static_cast<std::uint8_t>(colour.G * 3 / 4),
                         static_cast<std::uint8_t>(colour.B * 3 / 4)}
                   : colour);
        }
      }
    }
  }
  const int radius = std::max(1, scale / 4);
  for (const Cell& cell : report.DeadEnds) dot(cell.Row, cell.Col, {240, 140, 20}, radius);
  for (const Cell& cell : report.OpenBorder) {
    // Draws a frame one pixel wide just inside the cell, so the floor colour still shows at larger
    // scales.
    for (int i = 0; i < scale; ++i) {
      put(cell.Col * scale + i, cell.Row * scale, {230, 0, 0});
      put(cell.Col * scale + i, (cell.Row + 1) * scale - 1, {230, 0, 0});
      put(cell.Col * scale, cell.Row * scale + i, {230, 0, 0});
      put((cell.Col + 1) * scale - 1, cell.Row * scale + i, {230, 0, 0});
    }
  }
  // The start dot is drawn last and is larger, 3 against 2 at scale 8, so it stays visible when
  // the start is itself a dead end.
  if (report.StartRow >= 0) dot(report.StartRow, report.StartCol, {20, 170, 40}, std::max(1, scale * 3 / 8));
  return image;
}

}  // namespace dk::tools
