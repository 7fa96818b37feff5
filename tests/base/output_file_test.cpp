/*
 * Exercises output that is written to a temporary file beside its target and takes the target's
 * place on Commit. The fixture gives each test a fresh folder and looks at it from outside, by
 * file content and by sorted names, both while a writer is open and after it is gone. The one-call
 * form is tried on a symbolic link and on targets it has to refuse, and SameFile on different
 * paths to one file.
 */
#include "base/output_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace dk {
namespace {

namespace fs = std::filesystem;

class OutputFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("dk-output-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that died before TearDown can leave a folder under a process id that is used again;
    // its files would upset the counts from Names.
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override { fs::remove_all(root_); }

  static std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(root_)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  fs::path root_;
};

// The target shows either what was there or the whole new output, never a
// part of it, and nothing else is left beside it.
TEST_F(OutputFileTest, TheTargetIsReplacedOnlyWhenTheOutputIsWhole) {
  const fs::path target = root_ / "run.trace";
  std::ofstream(target) << "old\n";
  // The uncommitted round goes first: it leaves "old" in place, which the second round expects to
  // find before its own Commit.
  for (const bool commit : {false, true}) {
    {
      // The inner block ends the writer's life before the checks below it, since without a Commit
      // it is the destructor that must remove the temporary file.
      OutputFile out(target, "trace file");
      out.Write("new, ");
      out.Write("whole\n");
      EXPECT_EQ(Read(target), "old\n");
      EXPECT_EQ(Names().size(), 2u);  // the target and the temporary file beside it
      if (commit) out.Commit();
    }
    EXPECT_EQ(Read(target), commit ? "new, whole\n" : "old\n");
    EXPECT_EQ(Names(), std::vector<std::string>{"run.trace"});
  }
}

TEST_F(OutputFileTest, ASymbolicLinkIsWrittenThroughAndKept) {
  fs::create_directories(root_ / "demos");
  std::ofstream(root_ / "demos" / "real.demo") << "old";
  // The link's text is relative, so it resolves from the folder that holds the link, not from the
  // working directory.
  fs::create_symlink("demos/real.demo", root_ / "latest.demo");
  WriteOutputFile(root_ / "latest.demo", "new", "demo file");
  EXPECT_TRUE(fs::is_symlink(root_ / "latest.demo"));
  EXPECT_EQ(Read(root_ / "demos" / "real.demo"), "new");
}

TEST_F(OutputFileTest, NoPlaceForAFileIsRefusedWithoutOpeningIt) {
  struct Case {
    fs::path target;
    std::string says;
  };
  const Case cases[] = {
      {root_, root_.string() + ": cannot write the picture: it is a folder"},
      {"/dev/null", "/dev/null: cannot write the picture: it is not a regular file (a device or a pipe)"},
      {root_ / "no" / "folder.png", (root_ / "no" / "folder.png").string() +
                                        ": cannot write the picture (No such file or directory)"},
  };
  for (const Case& c : cases) {
    try {
      WriteOutputFile(c.target, "x", "picture");
      ADD_FAILURE() << c.target << " was written";
    } catch (const OutputError& e) {
      EXPECT_EQ(std::string(e.what()), c.says);
    }
  }
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

TEST_F(OutputFileTest, SameFileLooksThroughNamesAndLinks) {
  std::ofstream(root_ / "a") << "a";
  std::ofstream(root_ / "b") << "b";
  fs::create_symlink("a", root_ / "link");
  EXPECT_TRUE(SameFile(root_ / "a", root_ / "." / "a"));
  EXPECT_TRUE(SameFile(root_ / "a", root_ / "link"));
  EXPECT_FALSE(SameFile(root_ / "a", root_ / "b"));
  EXPECT_FALSE(SameFile(root_ / "a", root_ / "missing"));
}

}  // namespace
}  // namespace dk
