/*
 * Checks the texel codes of the colour letters and the loading of texture text into a World's
 * slots. The small tests load a text straight into a slot and look at single bytes of its block,
 * while the last one writes a whole folder of files and loads it through DataDir. Errors are
 * expected as LoadError with a message that names the file.
 */
#include "world/textures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace dk {
namespace {

TEST(TexelValue, EveryLetterAndTheRest) {
  // The table is checked in both directions, so two letters must not share a value.
  const std::pair<char, int> letters[] = {
      {'R', 31},  {'r', 15},  {'G', 63},  {'g', 47},  {'B', 95},  {'b', 79},  {'Y', 127}, {'y', 111}, {'O', 159},
      {'o', 146}, {'C', 142}, {'c', 136}, {'N', 191}, {'n', 175}, {'W', 254}, {'w', 192}, {'K', 235}, {'k', 224},
  };
  for (auto [ch, value] : letters) {
    EXPECT_EQ(TexelValue(static_cast<std::uint8_t>(ch)), value) << ch;
    EXPECT_EQ(TexelLetter(static_cast<std::uint8_t>(value)), ch);
  }
  // Anything that is not a colour letter is transparent, line ends and Ctrl-Z included.
  for (char ch : std::string(" .xZ\r\n\x1A")) EXPECT_EQ(TexelValue(static_cast<std::uint8_t>(ch)), 255) << int(ch);
}

TEST(LoadTexture, TwoByTwoStoresColumnsWithStride64) {
  auto w = std::make_unique<World>();
  LoadTextureFromText(*w, 3, "2\r\nRG\r\nbw\r\n", "t");
  EXPECT_EQ(w->TextureSize[3], 2);
  // The texel in column u and row v sits at u * 64 + v, whatever the side. So G, in column 1 of
  // row 0, is at 64, and b, in column 0 of row 1, is at 1.
  const TextureBlock& b = *w->Textures[3];
  EXPECT_EQ(b[0], 31);
  EXPECT_EQ(b[64], 63);
  EXPECT_EQ(b[1], 79);
  EXPECT_EQ(b[65], 192);
}

TEST(LoadTexture, LineRulesLikeTheMap) {
  auto w = std::make_unique<World>();
  // A long row is cut; a short row takes its CR LF as texels (transparent)
  // and the next line is skipped; missing rows are end-of-file, transparent.
  LoadTextureFromText(*w, 1, "4\r\nRGBYW\r\nR\r\nskipped\r\nKKKK\r\n", "t");
  // Row 1 takes four characters: R, CR, LF and the s of "skipped". The line skip after it then
  // drops the rest of that line.
  const TextureBlock& b = *w->Textures[1];
  EXPECT_EQ(b[0 * 64 + 0], 31);
  EXPECT_EQ(b[3 * 64 + 0], 127);
  EXPECT_EQ(b[0 * 64 + 1], 31);
  EXPECT_EQ(b[1 * 64 + 1], 255);  // CR
  EXPECT_EQ(b[2 * 64 + 1], 255);  // LF
  EXPECT_EQ(b[3 * 64 + 1], 255);  // 's' of the next line
  EXPECT_EQ(b[0 * 64 + 2], 235);  // "KKKK" is row 2: "skipped" went whole
  EXPECT_EQ(b[0 * 64 + 3], 255);  // past the end
}

TEST(LoadTexture, SideLengthErrors) {
  struct Case {
    const char* text;
    const char* message;
  };
  // 1000000 still fits an integer and fails on the range of the side; 99999999999 fails earlier,
  // as a number.
  const Case cases[] = {
      {"0\r\n", "outside 1..64"},       {"-3\r\n", "outside 1..64"}, {"65\r\n", "outside 1..64"},
      {"1000000\r\n", "outside 1..64"}, {"x\r\n", "malformed"},      {"99999999999\r\n", "out of range"},
      {"", "missing"},
  };
  for (const auto& c : cases) {
    auto w = std::make_unique<World>();
    try {
      LoadTextureFromText(*w, 1, c.text, "Textures/tex1.dat");
      ADD_FAILURE() << c.text;
    } catch (const LoadError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("Textures/tex1.dat"), std::string::npos);
    }
  }
}

TEST(LoadTexture, SixtyFourFillsTheBlock) {
  std::string t = "64\r\n";
  for (int v = 0; v < 64; ++v) t += std::string(64, v % 2 ? 'W' : 'w') + "\r\n";
  auto w = std::make_unique<World>();
  LoadTextureFromText(*w, 17, t, "t");
  // 63 * 64 + 63 = 4095 is the last texel of a 64 by 64 texture. Row 63 is odd and so W; row 62 is
  // w.
  EXPECT_EQ((*w->Textures[17])[63 * 64 + 63], 254);
  EXPECT_EQ((*w->Textures[17])[63 * 64 + 62], 192);
}

TEST(TextureStore, ReloadReplacesTheBlockAndFreeReleasesAll) {
  auto w = std::make_unique<World>();
  LoadTextureFromText(*w, 5, "1\r\nR\r\n", "t");
  const TextureBlock* first = w->Textures[5].get();
  // The slot is loaded again without being freed first; the new block must take the old one's
  // place.
  LoadTextureFromText(*w, 5, "1\r\nG\r\n", "t");
  EXPECT_EQ((*w->Textures[5])[0], 63);
  (void)first;
  FreeTextures(*w);
  for (int s = 0; s <= kTextureSlots; ++s) {
    EXPECT_FALSE(w->Textures[s]) << s;
    EXPECT_EQ(w->TextureSize[s], 0);
  }
}

TEST(LoadTextures, AllSeventeenFromAFolderWithOtherCase) {
  // The process id keeps test runs at the same time out of each other's folder.
  const auto dir = std::filesystem::temp_directory_path() / ("dk-tex-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "TEXTURES");
  for (int s = 1; s <= kTextureSlots; ++s) {
    std::string name = kTextureFileNames[s];
    // The table's names hold a folder, a backslash and a file name; only the part after the
    // backslash is kept.
    name = name.substr(name.find('\\') + 1);
    for (auto& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    // The temporary stream closes at the end of the statement, so the file is complete before it
    // is loaded. Binary mode keeps CR LF as written.
    std::ofstream(dir / "TEXTURES" / name, std::ios::binary) << "1\r\nR\r\n";
  }
  auto w = std::make_unique<World>();
  LoadTextures(*w, DataDir(dir));
  for (int s = 1; s <= kTextureSlots; ++s) EXPECT_EQ(w->TextureSize[s], 1) << s;
  // Slot 0 has no file and must stay empty.
  EXPECT_FALSE(w->Textures[0]);
  // A missing file names itself.
  std::filesystem::remove(dir / "TEXTURES" / "flame.dat");
  try {
    LoadTextures(*w, DataDir(dir));
    ADD_FAILURE();
  } catch (const LoadError& e) {
    EXPECT_NE(std::string(e.what()).find("flame.dat: file not found"), std::string::npos) << e.what();
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace dk
