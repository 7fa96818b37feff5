/*
 * Checks the file reader's error texts and binary reads inside a scratch folder that lasts for one
 * test. The two text helpers, for line ends and for quoting bytes in messages, are checked on
 * plain strings and need no folder.
 */
#include "base/files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

namespace dk {
namespace {

namespace fs = std::filesystem;

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep parallel runs out of each other's folder.
    root = fs::temp_directory_path() / ("dk-files-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(root);
  }
  void TearDown() override { fs::remove_all(root); }
  fs::path root;
};

TEST_F(FilesTest, ReadWholeFileErrorsNameThePath) {
  try {
    ReadWholeFile(root / "nope.dat");
    FAIL();
  } catch (const LoadError& e) {
    EXPECT_EQ(std::string(e.what()), (root / "nope.dat").string() + ": file not found");
  }
  try {
    ReadWholeFile(root);
    FAIL();
  } catch (const LoadError& e) {
    EXPECT_NE(std::string(e.what()).find("is a folder"), std::string::npos);
  }
  std::ofstream(root / "bin", std::ios::binary) << std::string("\0\x01\xff", 3);
  EXPECT_EQ(ReadWholeFile(root / "bin").size(), 3u);
}

TEST(LineEnds, LfOnlyIsTold) {
  EXPECT_TRUE(HasLfOnlyLineEnds("1 1\n    \n"));
  EXPECT_FALSE(HasLfOnlyLineEnds("1 1\r\n"));
  EXPECT_FALSE(HasLfOnlyLineEnds("1 1\r"));
  EXPECT_FALSE(HasLfOnlyLineEnds("1 1"));
}

TEST(QuoteForMessage, ShowsOnlyPrintableAsciiAsItStands) {
  EXPECT_EQ(QuoteForMessage("key"), "\"key\"");
  // Backslash and quote are printable, yet they are escaped too, so an escape or the closing quote
  // can't be mistaken for the text's own.
  EXPECT_EQ(QuoteForMessage(std::string("a\0\x1b\\\"\xff", 6)), "\"a\\x00\\x1b\\x5c\\x22\\xff\"");
}

}  // namespace
}  // namespace dk
