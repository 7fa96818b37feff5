// The game binary itself, headless, driven by the play-through script from
// the title screen to the credits.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "base/real.h"
#include "support/real_approx.h"

namespace {

using dk::operator""_r;
using dk::Real;

Real Distance(Real dx, Real dy) { return Sqrt(dx * dx + dy * dy); }

namespace fs = std::filesystem;

struct TraceFacts {
  std::string Screen;
  Real PlayerX, PlayerY, PlayerAngle;
  bool MapVisible = false;
};

// The raw text of a field in one JSON trace line: a quoted string's
// contents, or a bare value up to the next comma.
std::optional<std::string> Field(const std::string& line, const std::string& name) {
  const std::string key = "\"" + name + "\":";
  const auto at = line.find(key);
  if (at == std::string::npos) return std::nullopt;
  auto begin = at + key.size();
  if (line[begin] == '"') {
    const auto end = line.find('"', begin + 1);
    return line.substr(begin + 1, end - begin - 1);
  }
  const auto end = line.find_first_of(",}", begin);
  return line.substr(begin, end - begin);
}

std::vector<TraceFacts> ReadTrace(const fs::path& path) {
  std::vector<TraceFacts> facts;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    TraceFacts f;
    f.Screen = Field(line, "Screen").value_or("?");
    f.PlayerX = dk::ParseReal(Field(line, "PlayerX").value_or("")).value_or(Real{});
    f.PlayerY = dk::ParseReal(Field(line, "PlayerY").value_or("")).value_or(Real{});
    f.PlayerAngle = dk::ParseReal(Field(line, "PlayerAngle").value_or("")).value_or(Real{});
    f.MapVisible = Field(line, "MapVisible").value_or("") == "true";
    facts.push_back(f);
  }
  return facts;
}

class PlayThrough : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("droskelm-play-through-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  fs::path dir_;
};

TEST_F(PlayThrough, FromTitleToCredits) {
  const fs::path trace = dir_ / "trace.jsonl";
  const std::string command = std::string("\"") + DROSKELM_BINARY + "\" --headless --seed 7 --data \"" +
                              DROSKELM_DATA_DIR + "\" --script \"" + DROSKELM_TEST_DIR +
                              "/scripts/play-through.txt\" --trace \"" + trace.string() + "\"";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status)) << command;
  ASSERT_EQ(WEXITSTATUS(status), 0) << command;

  const auto facts = ReadTrace(trace);
  ASSERT_GE(facts.size(), 3u);

  // The screens in order, each once: title, play, credits; Esc with health
  // and bottles left skips the end sequence.
  std::vector<std::string> screens;
  for (const auto& f : facts) {
    if (screens.empty() || screens.back() != f.Screen) screens.push_back(f.Screen);
  }
  EXPECT_EQ(screens, (std::vector<std::string>{"title", "play", "credits"}));

  // The view turned, the map went on and off, and the player walked.
  const TraceFacts& first_play = facts[1];
  std::vector<bool> map_states;
  Real farthest;
  bool turned = false;
  for (const auto& f : facts) {
    if (f.Screen != "play") continue;
    if (map_states.empty() || map_states.back() != f.MapVisible) map_states.push_back(f.MapVisible);
    turned = turned || f.PlayerAngle != first_play.PlayerAngle;
    farthest = std::max(farthest, Distance(f.PlayerX - first_play.PlayerX, f.PlayerY - first_play.PlayerY));
  }
  EXPECT_EQ(map_states, (std::vector<bool>{false, true, false}));
  EXPECT_TRUE(turned);
  EXPECT_GT(farthest, 1.0_r);
  EXPECT_NEAR(dk::AsDouble(first_play.PlayerAngle), 3.14159265358979, 1e-12);
  // The last picture of play and the credits show the same player.
  EXPECT_EQ(facts.back().PlayerX, facts[facts.size() - 2].PlayerX);
}

}  // namespace
