/*
 * Checks how game file names are matched to real files whatever their case, and how the data
 * folder is chosen. The tests make real files in a folder of their own, which the fixture creates
 * before and deletes after each test.
 */
#include "world/data_files.h"

#include <gtest/gtest.h>

#include <fstream>

namespace dk {
namespace {

namespace fs = std::filesystem;

class DataDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process number and the test's name keep tests that run at the same time out of each
    // other's folders.
    root = fs::temp_directory_path() / ("dk-data-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(root);
  }
  void TearDown() override { fs::remove_all(root); }
  fs::path root;
};

TEST_F(DataDirTest, ResolvesBackslashNamesWhateverTheCase) {
  fs::create_directories(root / "textures");
  std::ofstream(root / "textures" / "SPAID.DAT") << "x";
  DataDir d(root);
#ifdef _WIN32
  // Windows' own names are of any case: the name as the game spells it
  // leads to the file.
  EXPECT_TRUE(fs::equivalent(d.Resolve("Textures\\spAid.dat"), root / "textures" / "SPAID.DAT"));
#else
  EXPECT_EQ(d.Resolve("Textures\\spAid.dat"), root / "textures" / "SPAID.DAT");
  // A name that matches nothing keeps its own spelling, so the error shows it.
  EXPECT_EQ(d.Resolve("Textures\\torch.dat"), root / "textures" / "torch.dat");
#endif
  // Neither part exists, but the backslash must still become a folder step.
  EXPECT_EQ(d.Resolve("Nothing\\here.dat"), root / "Nothing" / "here.dat");
}

TEST_F(DataDirTest, ExactSpellingWins) {
  std::ofstream(root / "Map.Txt") << "a";
  std::ofstream(root / "map.txt") << "b";
  EXPECT_EQ(DataDir(root).Resolve("Map.Txt"), root / "Map.Txt");
}

TEST_F(DataDirTest, GivenFolderMustBeAFolder) {
  EXPECT_THROW(FindDataDir(root / "missing"), LoadError);
  std::ofstream(root / "file") << "x";
  try {
    FindDataDir(root / "file");
    FAIL();
  } catch (const LoadError& e) {
    EXPECT_NE(std::string(e.what()).find("not a folder"), std::string::npos);
  }
  // A folder named outright is accepted even though it holds no map.
  EXPECT_EQ(FindDataDir(root).Root(), root);
}

TEST_F(DataDirTest, CurrentFolderWithAMapIsTakenElseTheShippedData) {
  const fs::path old = fs::current_path();
  fs::current_path(root);
  EXPECT_NE(FindDataDir(std::nullopt).Root(), fs::path(".")) << "no map here: the shipped folder";
  std::ofstream(root / "MAP.TXT") << "1 1\r\n";
  EXPECT_EQ(FindDataDir(std::nullopt).Root(), fs::path("."));
  // The old folder must be restored before TearDown deletes root, which is still the current one.
  // The checks above use EXPECT, so a failed one does not skip this line.
  fs::current_path(old);
}

TEST_F(DataDirTest, ShippedDataHoldsAMap) {
  EXPECT_TRUE(fs::exists(DataDir(ShippedDataDir()).Resolve(kMapFileName)));
}

}  // namespace
}  // namespace dk
