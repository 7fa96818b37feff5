// `cmake --install` into a fresh prefix, then the installed game as a Linux
// user would find it: in bin/ (games/ in the Debian package), with its data
// in share/droskelm (share/games/droskelm), a desktop entry, an icon and a
// man page written from --help.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/processes.h"

namespace dk::e2e {
namespace {

class InstallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    prefix_ = fs::temp_directory_path() / ("dk-install-" + std::to_string(::getpid()));
    fs::remove_all(prefix_);
    fs::create_directories(prefix_);
    const ToolResult r = RunTool({DROSKELM_CMAKE, "--install", DROSKELM_BUILD_DIR, "--prefix", (prefix_ / "usr").string()},
                                 Environment({}, {}), prefix_);
    ASSERT_EQ(r.Code, 0) << r.Out << r.Err;
  }
  void TearDown() override { fs::remove_all(prefix_); }

  fs::path Usr(const std::string& rel) const { return prefix_ / "usr" / rel; }
  fs::path Game(const std::string& name) const { return Usr(DROSKELM_GAME_INSTALL_DIR) / name; }
  fs::path Data(const std::string& name = "") const { return (Usr(DROSKELM_DATA_INSTALL_DIR) / name).lexically_normal(); }

  // The installed game with its arguments, under the emulator in a cross
  // build (the system runs no foreign program by itself there).
  std::vector<std::string> Installed(const std::vector<std::string>& args) const {
    std::vector<std::string> argv;
    std::stringstream emulator(DROSKELM_EMULATOR);
    for (std::string word; std::getline(emulator, word, ',');) {
      if (!word.empty()) argv.push_back(word);
    }
    argv.push_back(Game("droskelm").string());
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
  }

  // The installed game run from a folder without a map, so that it looks
  // for the data it was installed with.
  ToolResult RunInstalled(const std::vector<std::string>& args) {
    const fs::path work = prefix_ / "work";
    fs::create_directories(work);
    std::ofstream(work / "script.txt") << "0 key x\n1 key esc\n";
    return RunTool(Installed(args), Environment({"DISPLAY"}, {}), prefix_, 60s, work);
  }

  fs::path prefix_;
};

TEST_F(InstallTest, TheGameFindsTheDataInstalledBesideIt) {
  ASSERT_TRUE(fs::exists(Game("droskelm")));
  EXPECT_TRUE(fs::exists(Data("Map.Txt")));
  EXPECT_TRUE(fs::is_directory(Data("Textures")));

  const std::string script = (prefix_ / "work" / "script.txt").string();
  const ToolResult ok = RunInstalled({"--headless", "--script", script});
  EXPECT_EQ(ok.Code, 0) << ok.Err;

  // Spoil the installed map: the error names the installed file, so that is
  // the copy the game read.
  std::ofstream(Data("Map.Txt"), std::ios::trunc) << "not a map";
  const ToolResult spoiled = RunInstalled({"--headless", "--script", script});
  EXPECT_EQ(spoiled.Code, 1);
  EXPECT_NE(spoiled.Err.find(Data().string()), std::string::npos) << spoiled.Err;
}

TEST_F(InstallTest, ToolsDesktopEntryAndIcon) {
  std::string tools = DROSKELM_TOOLS;
  std::stringstream list(tools);
  std::string tool;
  while (std::getline(list, tool, ',')) {
    if (!tool.empty()) {
      EXPECT_TRUE(fs::exists(Game(tool))) << tool;
    }
  }
  const fs::path desktop = Usr("share/applications/droskelm.desktop");
  ASSERT_TRUE(fs::exists(desktop));
  const std::string entry = Slurp(desktop);
  EXPECT_NE(entry.find("\nExec=droskelm\n"), std::string::npos);
  EXPECT_NE(entry.find("\nIcon=droskelm\n"), std::string::npos);
  EXPECT_TRUE(fs::exists(Usr("share/icons/hicolor/scalable/apps/droskelm.svg")));
  if (const auto validate = FindProgram("desktop-file-validate")) {
    const ToolResult r = RunTool({validate->string(), desktop.string()}, Environment({}, {}), prefix_);
    EXPECT_EQ(r.Code, 0) << r.Out << r.Err;
    EXPECT_EQ(r.Out + r.Err, "");
  }
}

TEST_F(InstallTest, TheManPageHoldsEveryOptionOfHelp) {
  if (std::string(DROSKELM_MAN_PAGE).empty()) GTEST_SKIP() << "configured without help2man";
  const fs::path page = Usr("share/man/man6/droskelm.6");
  ASSERT_TRUE(fs::exists(page));
  const std::string man = Slurp(page);
  EXPECT_NE(man.find(".TH DROSKELM \"6\""), std::string::npos);
  EXPECT_NE(man.find(".SH PLAYING"), std::string::npos);
  const ToolResult help = RunTool(Installed({"--help"}), Environment({}, {}), prefix_);
  ASSERT_EQ(help.Code, 0);
  const std::regex option("--[a-z][a-z-]*");
  int options = 0;
  for (auto it = std::sregex_iterator(help.Out.begin(), help.Out.end(), option); it != std::sregex_iterator(); ++it) {
    std::string roff;
    for (char c : it->str()) roff += c == '-' ? std::string("\\-") : std::string(1, c);
    EXPECT_NE(man.find(roff), std::string::npos) << it->str() << " is in --help but not in the man page";
    ++options;
  }
  EXPECT_GE(options, 15);
}

}  // namespace
}  // namespace dk::e2e
