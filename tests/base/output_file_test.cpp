#include "base/output_file.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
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
    fs::remove_all(root_);
    fs::create_directories(root_);
    made_ = root_;
  }
  void TearDown() override { fs::remove_all(made_); }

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
  fs::path made_;
};

// The target shows either what was there or the whole new output, never a
// part of it, and nothing else is left beside it.
TEST_F(OutputFileTest, TheTargetIsReplacedOnlyWhenTheOutputIsWhole) {
  const fs::path target = root_ / "run.trace";
  std::ofstream(target) << "old\n";
  for (const bool commit : {false, true}) {
    {
      OutputFile out(target, "trace file");
      out.Write("new, ");
      out.Write("whole\n");
      EXPECT_EQ(Read(target), "old\n");
      // The target, and the temporary file beside it where it has a name.
      EXPECT_LE(Names().size(), 2u);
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

// A link to a file not made yet: the file is made where the link leads, in
// that folder, and the link stays.
TEST_F(OutputFileTest, ALinkToAFileNotMadeYetIsWrittenWhereItLeads) {
  fs::create_directories(root_ / "demos");
  fs::create_symlink("demos/today.demo", root_ / "latest.demo");
  fs::create_symlink("latest.demo", root_ / "newest.demo");
  WriteOutputFile(root_ / "newest.demo", "new", "demo file");
  EXPECT_TRUE(fs::is_symlink(root_ / "latest.demo"));
  EXPECT_TRUE(fs::is_symlink(root_ / "newest.demo"));
  EXPECT_EQ(Read(root_ / "demos" / "today.demo"), "new");
  EXPECT_EQ(OutputPlace(root_ / "newest.demo"), root_ / "demos/today.demo");
}

// The temporary files that dead runs of this host left in a folder are
// removed when an output is next written there; a live process's, another
// host's and anything else are kept.
TEST_F(OutputFileTest, TheLeftoversOfDeadRunsAreRemovedAndNothingElse) {
  root_ /= "swept";  // a folder no output of this process has been written in
  fs::create_directories(root_);
  const pid_t dead = ::fork();
  if (dead == 0) ::_exit(0);
  ASSERT_GT(dead, 0);
  ::waitpid(dead, nullptr, 0);
  const std::vector<std::string> kept = {TemporaryFileName(::getppid(), 0), ".droskelm-xxxxxxxx-1-0.part",
                                         "notes.part", ".droskelm-of-mine.part"};
  for (const auto& name : kept) std::ofstream(root_ / name) << "kept";
  std::ofstream(root_ / TemporaryFileName(dead, 0)) << "left by a dead run";
  std::ofstream(root_ / TemporaryFileName(dead, 7)) << "left by a dead run";
  fs::create_directories(root_ / TemporaryFileName(dead, 8));  // not a file
  WriteOutputFile(root_ / "out.png", "new", "picture");
  std::vector<std::string> expected = kept;
  expected.push_back("out.png");
  expected.push_back(TemporaryFileName(dead, 8));
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Names(), expected);
}

// The run's inputs, by any name, and the outputs open now are no place for
// an output; the check looks through hard links and names in another case.
TEST_F(OutputFileTest, AnInputOrAnOpenOutputIsNoPlaceForAnOutput) {
  fs::create_directories(root_ / "data");
  std::ofstream(root_ / "data" / "MAP.TXT") << "map";
  fs::create_hard_link(root_ / "data" / "MAP.TXT", root_ / "hard");
  ProtectInputs({{root_ / "data" / "MAP.TXT", "the map file"}}, {{root_ / "data", "Map.Txt", "the map file"}});
  const fs::path open_target = root_ / "open.trace";
  {
    OutputFile open(open_target, "trace file");
    const std::pair<fs::path, std::string> cases[] = {
        {root_ / "hard", ": cannot write the picture: it is the map file of this run"},
        {root_ / "data" / "map.txt", ": cannot write the picture: the game would read it as the map file"},
        {root_ / "data" / ".." / "open.trace", ": cannot write the picture: it is the trace file of this run"},
    };
    for (const auto& [target, says] : cases) {
      try {
        WriteOutputFile(target, "x", "picture");
        ADD_FAILURE() << target << " was written";
      } catch (const OutputError& e) {
        EXPECT_EQ(std::string(e.what()).rfind(target.string() + says, 0), 0u) << e.what();
      }
    }
    EXPECT_TRUE(SamePlace(open_target, root_ / "data" / ".." / "open.trace"));
  }
  WriteOutputFile(open_target, "x", "picture");  // closed: a place again
  ProtectInputs({}, {});
  EXPECT_EQ(Read(root_ / "data" / "MAP.TXT"), "map");
}

}  // namespace
}  // namespace dk
