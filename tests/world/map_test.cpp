#include "world/map.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace dk {
namespace {

std::string Row(const std::string& cells) {
  std::string r = cells;
  r.resize(64, ' ');
  return r;
}

// A map text: start line, then rows (padded to 64 with floor) with CR LF.
std::string MapText(const std::string& start, const std::vector<std::string>& rows) {
  std::string t = start + "\r\n";
  for (const auto& r : rows) t += r + "\r\n";
  return t;
}

std::unique_ptr<World> Load(const std::string& text) {
  auto w = std::make_unique<World>();
  LoadMapFromText(*w, text, "Map.Txt");
  return w;
}

TEST(MapCellValue, Characters) {
  EXPECT_EQ(MapCellValue(' '), 0);
  EXPECT_EQ(MapCellValue('0'), 0);
  EXPECT_EQ(MapCellValue('7'), 7);
  EXPECT_EQ(MapCellValue(':'), 10);
  EXPECT_EQ(MapCellValue('A'), 17);
  EXPECT_EQ(MapCellValue('#'), 243);
  EXPECT_EQ(MapCellValue(13), 221);
  EXPECT_EQ(MapCellValue(10), 218);
  EXPECT_EQ(MapCellValue(26), 234);
}

TEST(LoadMap, StartPositionIsTheCellCentre) {
  auto w = Load(MapText("5 10", {}));
  EXPECT_EQ(w->PlayerX, 4.5_r);
  EXPECT_EQ(w->PlayerY, 9.5_r);
  auto two_lines = Load("5\r\n10\r\n");
  EXPECT_EQ(two_lines->PlayerX, 4.5_r);
  EXPECT_EQ(two_lines->PlayerY, 9.5_r);
}

TEST(LoadMap, MalformedStartNumberNamesTheFile) {
  auto w = std::make_unique<World>();
  try {
    LoadMapFromText(*w, "5 ten\r\n", "data/Map.Txt");
    FAIL();
  } catch (const LoadError& e) {
    EXPECT_NE(std::string(e.what()).find("data/Map.Txt"), std::string::npos);
    EXPECT_NE(std::string(e.what()).find("ten"), std::string::npos);
  }
}

TEST(LoadMap, RowsColumnsAndCharacters) {
  auto w = Load(MapText("1 1", {Row("7 0#"), Row(" 1")}));
  EXPECT_EQ(w->MapGrid[CellIndex(0, 0)], 7);
  EXPECT_EQ(w->MapGrid[CellIndex(0, 1)], 0);
  EXPECT_EQ(w->MapGrid[CellIndex(0, 2)], 0);
  EXPECT_EQ(w->MapGrid[CellIndex(0, 3)], 243);
  EXPECT_EQ(w->MapGrid[CellIndex(1, 1)], 1);
  // Rows missing at the end of the file are end-of-file walls.
  EXPECT_EQ(w->MapGrid[CellIndex(2, 0)], 234);
  EXPECT_EQ(w->MapGrid[CellIndex(63, 63)], 234);
}

TEST(LoadMap, LongLineIsCut) {
  std::string long_row(64, ' ');
  long_row += "999999";  // 70 characters
  auto w = Load(MapText("1 1", {long_row, Row("5")}));
  for (int c = 0; c < 64; ++c) EXPECT_EQ(w->MapGrid[CellIndex(0, c)], 0);
  EXPECT_EQ(w->MapGrid[CellIndex(1, 0)], 5);
}

TEST(LoadMap, ShortLineShiftsTheGrid) {
  // 62 characters: the row ends with CR and LF as cells, the next line is
  // skipped whole, the next row comes from the line after it.
  const std::string short_row(62, ' ');
  auto w = Load(MapText("1 1", {short_row, Row("9"), Row("4")}));
  EXPECT_EQ(w->MapGrid[CellIndex(0, 61)], 0);
  EXPECT_EQ(w->MapGrid[CellIndex(0, 62)], 221);
  EXPECT_EQ(w->MapGrid[CellIndex(0, 63)], 218);
  EXPECT_EQ(w->MapGrid[CellIndex(1, 0)], 4);
  // 63 characters: the CR is the last cell; the skip then passes the lone LF
  // and runs to the end of the next line.
  auto w63 = Load(MapText("1 1", {std::string(63, ' '), Row("9"), Row("3")}));
  EXPECT_EQ(w63->MapGrid[CellIndex(0, 63)], 221);
  EXPECT_EQ(w63->MapGrid[CellIndex(1, 0)], 3);
}

TEST(LoadMap, CrAloneEndsALine) {
  std::string t = "1 1\r" + Row("2") + "\r" + Row("3") + "\r";
  auto w = Load(t);
  EXPECT_EQ(w->MapGrid[CellIndex(0, 0)], 2);
  EXPECT_EQ(w->MapGrid[CellIndex(1, 0)], 3);
}

TEST(LoadMap, CtrlZPastTheEnd) {
  // The file ends in the middle of row 0: the rest of it is end-of-file marks.
  auto w = Load("1 1\r\n12");
  EXPECT_EQ(w->MapGrid[CellIndex(0, 0)], 1);
  EXPECT_EQ(w->MapGrid[CellIndex(0, 1)], 2);
  EXPECT_EQ(w->MapGrid[CellIndex(0, 2)], 234);
  EXPECT_EQ(w->MapGrid[CellIndex(5, 5)], 234);
}

class IsBlockedTest : public ::testing::Test {
 protected:
  void SetUp() override { w = std::make_unique<World>(); }
  void Wall(int r, int c) { w->MapGrid[CellIndex(r, c)] = 1; }
  std::unique_ptr<World> w;
};

TEST_F(IsBlockedTest, MarginBesideAWall) {
  Wall(3, 9);
  struct Case {
    Real x, y;
    bool blocked;
  };
  const Case cases[] = {
      {4.125_r, 9.5_r, true},  {4.25_r, 9.5_r, false}, {2.875_r, 9.5_r, true}, {2.75_r, 9.5_r, false},
      {3.5_r, 9.5_r, true},    {4.1_r, 10.1_r, false},  // diagonal neighbour only
      {3.5_r, 10.125_r, true}, {3.5_r, 8.875_r, true},  {3.5_r, 10.25_r, false}, {3.5_r, 8.75_r, false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsBlocked(*w, c.x, c.y), c.blocked) << c.x << "," << c.y;
}

TEST_F(IsBlockedTest, EdgesWrapForTheCellButNotForNeighbours) {
  Wall(63, 5);
  EXPECT_FALSE(IsBlocked(*w, 0.1_r, 5.5_r));
  EXPECT_TRUE(IsBlocked(*w, 63.5_r, 5.5_r));
  EXPECT_TRUE(IsBlocked(*w, 127.5_r, 5.5_r));
  EXPECT_TRUE(IsBlocked(*w, 62.9_r, 5.5_r));
}

TEST_F(IsBlockedTest, NegativeCoordinates) {
  // X = -0.5 truncates to 0, row 0; its fraction is negative, so it is below 0.2.
  Wall(0, 3);
  EXPECT_TRUE(IsBlocked(*w, -0.5_r, 3.5_r));
  w->MapGrid.fill(0);
  Wall(0, 4);
  EXPECT_TRUE(IsBlocked(*w, -0.5_r, 3.9_r));   // row 0, beside (0, 4)
  EXPECT_FALSE(IsBlocked(*w, -0.5_r, 3.5_r));  // negative fractions never pass 0.8
  Wall(1, 3);
  EXPECT_FALSE(IsBlocked(*w, -0.9_r, 3.5_r));  // Frac(-0.9) = -0.9 is not above 0.8
}

TEST(HasFreePlaceBeyond, Boundaries) {
  auto w = std::make_unique<World>();
  w->MapGrid.fill(1);
  EXPECT_FALSE(HasFreePlaceBeyond(*w, 10.5_r, 10.5_r, 10.0_r));
  // One free cell whose free square reaches to 10.3 from the start.
  w->MapGrid[CellIndex(20, 10)] = 0;  // free part x in [20.2, 20.8]
  EXPECT_TRUE(HasFreePlaceBeyond(*w, 10.5_r, 10.5_r, 10.0_r));
  // Start at 10.9 in X: the farthest free X is 20.8, 9.9 away (Y within the cell).
  EXPECT_FALSE(HasFreePlaceBeyond(*w, 10.9_r, 10.5_r, 10.0_r));
}

class LoadMapFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() / ("dk-map-" + std::to_string(::getpid()) + "-" +
                                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir / name, std::ios::binary) << bytes;
  }
  std::string Error() {
    auto w = std::make_unique<World>();
    try {
      LoadMap(*w, DataDir(dir));
    } catch (const LoadError& e) {
      return e.what();
    }
    return {};
  }
  std::filesystem::path dir;
};

std::string OpenMap(char line_end_cr = 1) {
  std::string t = "32 32" + std::string(line_end_cr ? "\r\n" : "\n");
  for (int r = 0; r < 64; ++r) {
    std::string row(64, ' ');
    if (r == 0 || r == 63) row.assign(64, '1');
    row[0] = row[63] = '1';
    t += row + (line_end_cr ? "\r\n" : "\n");
  }
  return t;
}

TEST_F(LoadMapFile, ReadsAMapCaseInsensitively) {
  Write("MAP.TXT", OpenMap());
  EXPECT_EQ(Error(), "");
}

TEST_F(LoadMapFile, Errors) {
  EXPECT_NE(Error().find("file not found"), std::string::npos);
  std::filesystem::create_directory(dir / "Map.Txt");
  EXPECT_NE(Error().find("is a folder"), std::string::npos);
  std::filesystem::remove(dir / "Map.Txt");
  Write("Map.Txt", "");
  EXPECT_NE(Error().find("empty"), std::string::npos);
  Write("Map.Txt", OpenMap(0));
  EXPECT_NE(Error().find("CR LF"), std::string::npos);
  Write("Map.Txt", "32 32\r\n");  // every cell an end-of-file wall
  EXPECT_NE(Error().find("no free place"), std::string::npos);
}

TEST_F(LoadMapFile, FreeCellsAllNearTheStart) {
  std::string t = "3 3\r\n";
  for (int r = 0; r < 64; ++r) {
    std::string row(64, '1');
    if (r >= 1 && r <= 5) row.replace(1, 5, "     ");
    t += row + "\r\n";
  }
  Write("Map.Txt", t);
  EXPECT_NE(Error().find("farther than 10"), std::string::npos);
}

}  // namespace
}  // namespace dk
