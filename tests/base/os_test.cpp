#include "base/os.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "base/files.h"

namespace dk {
namespace {

namespace fs = std::filesystem;

class OsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() / ("dk-os-" + std::to_string(ProcessId()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(root);
  }
  void TearDown() override { fs::remove_all(root); }
  static std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
  }
  fs::path root;
};

TEST_F(OsTest, TheProgramKnowsItsOwnFile) {
  const fs::path exe = ExecutablePath();
  ASSERT_FALSE(exe.empty());
  EXPECT_TRUE(fs::is_regular_file(exe)) << exe;
  EXPECT_NE(exe.filename().string().find("test_base"), std::string::npos) << exe;
}

TEST_F(OsTest, StatSaysFolderFileOrNothing) {
  std::ofstream(root / "five", std::ios::binary) << "12345";
  const PathStatus file = StatPath(root / "five");
  EXPECT_EQ(file.Error, 0);
  EXPECT_TRUE(file.Regular);
  EXPECT_FALSE(file.Folder);
  EXPECT_EQ(file.Size, 5u);
  const PathStatus folder = StatPath(root);
  EXPECT_TRUE(folder.Folder);
  EXPECT_FALSE(folder.Regular);
  EXPECT_EQ(StatPath(root / "none").Error, ENOENT);
}

// Paths are UTF-8 text inside the game (as the arguments are): a path made
// from such text is the file of that name to the system, and a message
// about the file shows the same text again, not the code page's guess.
TEST_F(OsTest, PathsAreUtf8TextBothWays) {
  const std::string folder = "donn\xc3\xa9" "es";  // "données"
  const std::string file = "\xce\xa9.trace";      // "Ω.trace"
  const fs::path made = root / PathFromUtf8(folder) / PathFromUtf8(file);
  EXPECT_EQ(made.filename(), fs::path(u8"Ω.trace"));
  EXPECT_EQ(made.parent_path().filename(), fs::path(u8"données"));
  EXPECT_EQ(Utf8OfPath(PathFromUtf8(folder + "/" + file)), folder + "/" + file);

  fs::create_directories(made.parent_path());
  std::ofstream(made, std::ios::binary) << "12345";
  EXPECT_EQ(StatPath(root / fs::path(u8"données/Ω.trace")).Size, 5u);
  try {
    ReadRegularFile(made.parent_path(), "trace", 100);
    ADD_FAILURE() << "a folder read as a file";
  } catch (const LoadError& e) {
    EXPECT_NE(std::string(e.what()).find(folder + ": is a folder"), std::string::npos) << e.what();
  }
}

// A name of the user's own, not in the system's code page: the file is made,
// read, replaced and found as one file under it.
TEST_F(OsTest, WholeOutputsUnderANameInAnyScript) {
  const fs::path target = root / fs::path(u8"Kärtchen-地図.txt");
  const fs::path part = root / "part";
  std::ofstream(target, std::ios::binary) << "old";

  const int fd = OpenNewFile(part);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(WriteSome(fd, "new", 3), 3);
  EXPECT_EQ(CloseFile(fd), 0);
  // A new file is never opened over an old one.
  EXPECT_EQ(OpenNewFile(part), -1);
  EXPECT_EQ(errno, EEXIST);

  EXPECT_EQ(ReplaceFileAtomically(part, target), 0);
  EXPECT_EQ(Slurp(target), "new");
  EXPECT_FALSE(fs::exists(part));
  EXPECT_NE(ReplaceFileAtomically(part, target), 0);
  EXPECT_EQ(Slurp(target), "new");

  std::FILE* file = OpenFile(target, "rb");
  ASSERT_NE(file, nullptr);
  char got[4] = {};
  EXPECT_EQ(std::fread(got, 1, 3, file), 3u);
  std::fclose(file);
  EXPECT_EQ(std::string(got), "new");
}

TEST_F(OsTest, AFileIsKnownByItsIdentityNotByItsName) {
  std::ofstream(root / "a") << "a";
  std::ofstream(root / "b") << "a";
  fs::create_directories(root / "sub");
  const auto a = FileIdOf(root / "a");
  ASSERT_TRUE(a.has_value());
  EXPECT_EQ(FileIdOf(root / "sub" / ".." / "a"), a);
  EXPECT_NE(FileIdOf(root / "b"), a);
  EXPECT_EQ(FileIdOf(root / "none"), std::nullopt);
  std::error_code ec;
  fs::create_hard_link(root / "a", root / "link", ec);
  if (!ec) {
    EXPECT_EQ(FileIdOf(root / "link"), a);
  }
}

TEST(OsProcess, ThisProcessRunsAndANumberNeverGivenIsGone) {
  EXPECT_FALSE(ProcessIsGone(ProcessId()));
  // A number no process has: Linux's stop at 4194304, and Windows gives
  // none near it.
  EXPECT_TRUE(ProcessIsGone(2147483644L));
}

// The reals round to 64 significand bits in every thread that computes
// them; a runtime that starts a thread at 53 is set right.
TEST(OsPrecision, TheX87RoundsToSixtyFourBits) {
  if (X87SignificandBits() == 0) GTEST_SKIP() << "this processor has no x87: the reals are the portable ones";
  UseExtendedPrecision();
  EXPECT_EQ(X87SignificandBits(), 64);
  int in_thread = 0;
  std::thread([&] {
    UseExtendedPrecision();
    in_thread = X87SignificandBits();
  }).join();
  EXPECT_EQ(in_thread, 64);
}

}  // namespace
}  // namespace dk
