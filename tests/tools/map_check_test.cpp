/*
 * Feeds map texts with known faults to the map checker and looks for each fault in the MapReport
 * that comes back. The tests start from a BoxMap, a closed box with an empty floor, change some
 * cells, rows or the start, and turn it into file text with Text(), which also takes the line ends
 * to use. Errors decide whether a report has passed; warnings and notes leave the verdict alone.
 * The last tests hand such a report on to FormatReport and MapPicture. Findings count rows and
 * columns from 0, but lines and characters of the file from 1.
 */
#include "map_check.h"

#include <gtest/gtest.h>

#include "tools/tool_test_util.h"

namespace dk::tools {
namespace {

using testing::BoxMap;
using testing::CountContaining;

// Joins findings, one to a line, so that a failed check prints what the checker said.
std::string All(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\n";
  return s;
}

TEST(CheckMap, AClosedOpenBoxPasses) {
  const MapReport r = CheckMap(BoxMap().Text(), "Map.Txt");
  EXPECT_TRUE(r.Passed()) << All(r.Errors);
  EXPECT_TRUE(r.Warnings.empty()) << All(r.Warnings);
  // The file counts the start from 1, so the box's 33 is row 32 here.
  EXPECT_EQ(r.StartRow, 32);
  EXPECT_EQ(r.StartCol, 32);
  // The outer wall takes two of the 64 rows and two of the 64 columns, which leaves 62 x 62 = 3844
  // free cells, all of them reached.
  EXPECT_EQ(r.FreeCells, 62 * 62);
  EXPECT_EQ(r.ReachedCells, 62 * 62);
  EXPECT_GT(r.FarCells, 2000);
  EXPECT_TRUE(r.DeadEnds.empty());
  EXPECT_EQ(CountContaining(r.Notes, "outer wall: closed"), 1);
}

TEST(CheckMap, ReportsEachOpenBorderCellWithItsPlaceInTheFile) {
  BoxMap m;
  m.Put(0, 5, ' ');
  // A '0' is floor just as a blank is, so it opens the outer wall too.
  m.Put(40, 63, '0');
  const MapReport r = CheckMap(m.Text(), "Map.Txt");
  EXPECT_FALSE(r.Passed());
  EXPECT_EQ(r.OpenBorder, (std::vector<Cell>{{0, 5}, {40, 63}}));
  EXPECT_EQ(CountContaining(r.Errors, "row 0, column 5 (line 2, character 6): the outer wall is open"), 1);
  EXPECT_EQ(CountContaining(r.Errors, "row 40, column 63 (line 42, character 64): the outer wall is open"), 1);
  EXPECT_EQ(r.Errors.size(), 2u) << All(r.Errors);
}

TEST(CheckMap, LineNumbersFollowAStartWrittenOnTwoLines) {
  BoxMap m;
  m.Start = "33\r\n33";
  m.Put(0, 5, ' ');
  const MapReport r = CheckMap(m.Text(), "Map.Txt");
  EXPECT_EQ(CountContaining(r.Errors, "row 0, column 5 (line 3, character 6)"), 1) << All(r.Errors);
}

TEST(CheckMap, ReportsEachUnreachableCell) {
  BoxMap m;
  // A walled pocket of two cells.
  m.Wall(9, 9, 11, 12);
  m.Put(10, 10, ' ');
  m.Put(10, 11, ' ');
  // A cell whose only open neighbours touch it at the corners: no way in.
  m.Put(19, 20, '3');
  // With (19, 20) these close the four sides of cell (20, 20) while its diagonal neighbours stay
  // free. A search that stepped diagonally would reach it.
  m.Put(21, 20, '3');
  m.Put(20, 19, '3');
  m.Put(20, 21, '3');
  const MapReport r = CheckMap(m.Text(), "Map.Txt");
  EXPECT_FALSE(r.Passed());
  // Equality of the lists also fixes their order: by row, then by column.
  EXPECT_EQ(r.Unreachable, (std::vector<Cell>{{10, 10}, {10, 11}, {20, 20}}));
  EXPECT_EQ(CountContaining(r.Errors, "cannot be reached from the start"), 3);
  EXPECT_EQ(CountContaining(r.Errors, "row 20, column 20 (line 22, character 21)"), 1);
  // The three cells nobody can reach still count as free.
  EXPECT_EQ(r.ReachedCells, r.FreeCells - 3);
}

// One file text and the verdict it must get. An empty Finding on a text that passes asks for a
// report without any warning.
struct LayoutCase {
  const char* Name;
  std::string Text;
  bool Passes;
  const char* Finding;  // part of an error (when it fails) or of a warning (when it passes)
};

std::vector<LayoutCase> LayoutCases() {
  std::vector<LayoutCase> cases;
  {
    BoxMap m;
    m.Rows[5].erase(10, 2);
    cases.push_back({"short line", m.Text(), false, "row 5 (line 7): 62 cells"});
  }
  {
    BoxMap m;
    m.Rows[5] += "111111";
    cases.push_back({"long line", m.Text(), false, "row 5 (line 7): 70 characters; the game ignores the last 6"});
  }
  cases.push_back({"LF line ends", BoxMap().Text("\n"), false, "the file has LF line ends"});
  {
    BoxMap m;
    std::string t = m.Text();
    // The inner search finds the end of the start line, and the + 1 steps past it so that the
    // outer search finds the next one. Erasing one character there drops the carriage return and
    // leaves the line feed.
    const std::size_t at = t.find("\r\n", t.find("\r\n") + 1);  // the end of row 0
    t.erase(at, 1);
    cases.push_back({"a bare line feed", t, false, "a line feed without a carriage return"});
  }
  {
    BoxMap m;
    m.Rows.resize(60);
    cases.push_back({"missing rows", m.Text(), false, "only 60 map rows of 64"});
  }
  {
    BoxMap m;
    std::string t = m.Text();
    const std::size_t at = t.find("\r\n", t.find("\r\n") + 1);
    // The other half of the pair goes this time: the line feed. The carriage return left alone
    // earns a warning, while a line feed alone is an error.
    t.erase(at + 1, 1);
    cases.push_back({"a carriage return alone", t, true, "carriage return alone"});
  }
  cases.push_back({"text after the rows", BoxMap().Text() + "made by hand\r\n", true, "is ignored"});
  // Unlike the words in the case before, blank space and a closing \x1a after the rows are passed
  // over without a warning.
  cases.push_back({"blank lines and Ctrl-Z after the rows", BoxMap().Text() + "\r\n  \r\n\x1a", true, ""});
  // Cuts the two characters of the last line end.
  cases.push_back({"last row without a line end", BoxMap().Text().substr(0, BoxMap().Text().size() - 2), true, ""});
  cases.push_back({"empty file", "", false, "the file is empty"});
  return cases;
}

TEST(CheckMap, LayoutAndLineEnds) {
  for (const LayoutCase& c : LayoutCases()) {
    const MapReport r = CheckMap(c.Text, "Map.Txt");
    EXPECT_EQ(r.Passed(), c.Passes) << c.Name << "\n" << All(r.Errors);
    const auto& where = c.Passes ? r.Warnings : r.Errors;
    if (*c.Finding) {
      // Exactly one: a finding repeated for the same fault fails as well.
      EXPECT_EQ(CountContaining(where, c.Finding), 1) << c.Name << "\n" << All(where);
    } else {
      EXPECT_TRUE(r.Warnings.empty()) << c.Name << "\n" << All(r.Warnings);
    }
  }
}

TEST(CheckMap, LfLineEndsAreReportedOnceAndTheRestIsStillChecked) {
  BoxMap m;
  m.Put(0, 7, ' ');
  const MapReport r = CheckMap(m.Text("\n"), "Map.Txt");
  EXPECT_TRUE(r.HasGrid);
  // One error for the line ends of the whole file, not one for each of its 65 lines, and one for
  // the open cell. The wrong line ends must not keep the checker from reading the grid.
  EXPECT_EQ(r.Errors.size(), 2u) << All(r.Errors);
  EXPECT_EQ(r.OpenBorder, (std::vector<Cell>{{0, 7}}));
}

TEST(CheckMap, TheStart) {
  struct Case {
    const char* Start;
    bool Passes;
    const char* Finding;
  };
  // A start of 33 means the middle of row 32, position 32.5, so whole numbers are middles and
  // 33.25 is not. "1.6 10" gives position 1.1, which is 0.1 from the outer wall that ends at 1.0,
  // and so within 0.2. 64 is still row 63, the outer wall; 0 and 65 fall outside.
  const Case cases[] = {
      {"2 2", true, ""},
      {"64 64", false, "is in a wall: row 63, column 63"},
      {"1 1", false, "is in a wall: row 0, column 0"},
      {"0 5", false, "lies outside the map"},
      {"65 3", false, "lies outside the map"},
      {"33.25 33", true, "is not at the middle of a cell"},
      {"1.6 10", true, "lies within 0.2 of a wall"},
      {"x 3", false, "start position X"},
      {"33 y", false, "start position Y"},
  };
  for (const Case& c : cases) {
    BoxMap m;
    m.Start = c.Start;
    const MapReport r = CheckMap(m.Text(), "Map.Txt");
    EXPECT_EQ(r.Passed(), c.Passes) << c.Start << "\n" << All(r.Errors);
    const auto& where = c.Passes ? r.Warnings : r.Errors;
    if (*c.Finding) {
      // At least one, since a start may earn two findings: 1.6 is both close to a wall and off the
      // middle of its cell.
      EXPECT_GE(CountContaining(where, c.Finding), 1) << c.Start << "\n" << All(where);
    }
  }
}

TEST(CheckMap, NeedsFreePlacesFartherThanTenFromTheStart) {
  BoxMap small;
  small.Wall(1, 1, 62, 62, '1');
  // Leaves a room of 5 x 5 cells round the start at (32, 32), so no free cell is more than two
  // rows or columns away.
  small.Wall(30, 30, 34, 34, ' ');
  const MapReport none = CheckMap(small.Text(), "Map.Txt");
  EXPECT_EQ(none.FarCells, 0);
  EXPECT_EQ(CountContaining(none.Errors, "no free place farther than 10 from the start"), 1) << All(none.Errors);

  BoxMap narrow;
  narrow.Wall(1, 1, 62, 62, '1');
  // A passage three cells wide whose ends lie 14 rows from the start. Only the cells near both
  // ends are farther than 10, enough to pass but few enough for the warning.
  narrow.Wall(18, 31, 46, 33, ' ');
  const MapReport few = CheckMap(narrow.Text(), "Map.Txt");
  EXPECT_TRUE(few.Passed()) << All(few.Errors);
  EXPECT_GT(few.FarCells, 0);
  EXPECT_LT(few.FarCells, kFewFarCells);
  EXPECT_EQ(CountContaining(few.Warnings, "farther than 10 from the start"), 1) << All(few.Warnings);
}

TEST(CheckMap, CountsTexturesAndWarnsOfUntexturedWalls) {
  BoxMap m;
  m.Put(5, 5, ':');
  m.Put(5, 7, ':');
  m.Put(6, 6, 'A');
  for (int c = 10; c < 24; ++c) m.Put(8, c, '#');
  const MapReport r = CheckMap(m.Text(), "Map.Txt");
  EXPECT_TRUE(r.Passed()) << All(r.Errors);
  // A cell's value is its character code less 48, kept in one byte: ':' is 58 - 48 = 10, 'A' is 65
  // - 48 = 17, and '#' is 35 - 48 = -13, which wraps to 243 and has no texture.
  EXPECT_EQ(r.CellsOfValue[10], 2);
  EXPECT_EQ(r.CellsOfValue[17], 1);
  EXPECT_EQ(r.CellsOfValue[243], 14);
  ASSERT_EQ(r.Warnings.size(), 1u) << All(r.Warnings);
  EXPECT_NE(r.Warnings[0].find("14 wall cells have no texture"), std::string::npos) << r.Warnings[0];
  EXPECT_NE(r.Warnings[0].find("row 8, column 10"), std::string::npos);
  // Of the 14 cells the warning names 12 and counts the rest.
  EXPECT_NE(r.Warnings[0].find("and 2 more"), std::string::npos);
  EXPECT_EQ(CountContaining(r.Notes, " 10:2 17:1 untextured:14"), 1) << All(r.Notes);
  EXPECT_EQ(CountContaining(r.Notes, "wall textures not used: 2 3 4 5 6 7 8 9"), 1) << All(r.Notes);
}

TEST(CheckMap, FindsDeadEnds) {
  BoxMap m;
  m.Wall(10, 10, 12, 20);
  // The passage runs from the open floor at column 9 into the block and stops at column 14, so its
  // inner end is the one dead end.
  for (int c = 10; c <= 14; ++c) m.Put(11, c, ' ');
  const MapReport r = CheckMap(m.Text(), "Map.Txt");
  EXPECT_TRUE(r.Passed());
  EXPECT_EQ(r.DeadEnds, (std::vector<Cell>{{11, 14}}));
}

TEST(FormatReport, ListsEveryFindingAndAVerdict) {
  BoxMap m;
  m.Put(0, 5, ' ');
  m.Put(0, 6, ' ');
  // Off the middle of its cell, for one warning beside the two errors of the open wall.
  m.Start = "33.25 33";
  const MapReport r = CheckMap(m.Text(), "maps/x.txt");
  const std::string text = FormatReport(r);
  // rfind with position 0 looks at the very start only, so this asks that the report begin with
  // the file's name.
  EXPECT_EQ(text.rfind("maps/x.txt\n", 0), 0u);
  std::size_t errors = 0, warnings = 0;
  for (std::size_t at = text.find("  error: "); at != std::string::npos; at = text.find("  error: ", at + 1)) ++errors;
  for (std::size_t at = text.find("  warning: "); at != std::string::npos; at = text.find("  warning: ", at + 1))
    ++warnings;
  EXPECT_EQ(errors, 2u);
  EXPECT_EQ(warnings, 1u);
  EXPECT_NE(text.find("verdict: the map fails the check; 2 errors, 1 warning\n"), std::string::npos) << text;
}

TEST(MapPicture, ShowsWallsFloorTheStartAndUnreachableCells) {
  BoxMap m;
  m.Wall(9, 9, 11, 11);
  m.Put(10, 10, ' ');
  const MapReport r = CheckMap(m.Text(), "Map.Txt");
  const RgbaImage image = MapPicture(r, 4);
  ASSERT_EQ(image.Width, 256);
  ASSERT_EQ(image.Height, 256);
  // Reads the colour of one pixel and leaves out its alpha, the fourth byte. At (41, 41) that is
  // byte (41 x 256 + 41) x 4 = 42148.
  auto pixel = [&](int x, int y) {
    const std::uint8_t* p = &image.Pixels[static_cast<std::size_t>((y * image.Width + x) * 4)];
    return Rgb{p[0], p[1], p[2]};
  };
  // x across the columns, y down the rows, as in the file.
  EXPECT_EQ(pixel(10 * 4 + 1, 10 * 4 + 1), (Rgb{230, 30, 30}));  // unreachable
  EXPECT_EQ(pixel(0, 0), MapColour(1));                          // the outer wall
  // Column 9 and row 11, a corner of the block; Wall fills with texture 2 when it is given no
  // character.
  EXPECT_EQ(pixel(9 * 4, 11 * 4 + 1), MapColour(2));
  EXPECT_EQ(pixel(32 * 4 + 2, 32 * 4 + 2), (Rgb{20, 170, 40}));  // the start
  EXPECT_EQ(pixel(30 * 4, 32 * 4), MapColour(0));                // floor near the start
  EXPECT_NE(pixel(2 * 4, 60 * 4), MapColour(0));                 // floor far from it is lighter
}

}  // namespace
}  // namespace dk::tools
