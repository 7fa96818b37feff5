// Whole games in the headless program, judged by their traces: one lost
// standing among the monsters of the shipped maze, one won in a fixture maze
// whose bottles the script knows how to reach.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The few fields of a trace line that these games are judged by.
struct Picture {
  std::string screen;
  long flip = 0, health = 0, bottles_left = 0, ammo = 0;
  bool flash = false;
  std::string player_x, player_y;
};

std::string Field(const std::string& line, const std::string& name) {
  const std::regex re("\"" + name + "\":(\"[^\"]*\"|[^,}]*)");
  std::smatch m;
  if (!std::regex_search(line, m, re)) return {};
  std::string v = m[1];
  if (!v.empty() && v.front() == '"') v = v.substr(1, v.size() - 2);
  return v;
}

std::vector<Picture> RunTraced(const std::string& data, std::uint64_t seed, const std::string& script,
                               const std::string& tag, int* exit_code) {
  const fs::path dir = fs::temp_directory_path() / ("dk-actors-" + std::to_string(::getpid()) + "-" + tag);
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path trace = dir / "trace.jsonl";
  const std::string cmd = std::string(DROSKELM_BINARY) + " --headless --data " + data + " --seed " +
                          std::to_string(seed) + " --script " + script + " --trace " + trace.string() +
                          " --max-frames 20000 >" + (dir / "out").string() + " 2>&1 </dev/null";
  const int status = std::system(cmd.c_str());
  *exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::vector<Picture> pictures;
  std::ifstream in(trace);
  for (std::string line; std::getline(in, line);) {
    // Only the head of the line holds the player's fields.
    const std::string head = line.substr(0, line.find("\"Monsters\""));
    Picture p;
    p.screen = Field(head, "Screen");
    p.flip = std::stol(Field(head, "Flip"));
    p.health = std::stol(Field(head, "Health"));
    p.bottles_left = std::stol(Field(head, "BottlesLeft"));
    p.ammo = std::stol(Field(head, "Ammo"));
    p.flash = Field(head, "Flash") == "true";
    p.player_x = Field(head, "PlayerX");
    p.player_y = Field(head, "PlayerY");
    pictures.push_back(p);
  }
  fs::remove_all(dir);
  return pictures;
}

// The last picture of play and the first one after it.
struct Outcome {
  const Picture* last_play = nullptr;
  const Picture* after = nullptr;
};
Outcome EndOfPlay(const std::vector<Picture>& pictures) {
  Outcome o;
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    if (pictures[i].screen != "play") continue;
    o.last_play = &pictures[i];
    o.after = i + 1 < pictures.size() ? &pictures[i + 1] : nullptr;
  }
  return o;
}

TEST(PlayThrough, StandingAmongTheMonstersLosesTheGame) {
  int code = -1;
  const auto pictures = RunTraced(DROSKELM_DATA_DIR, 2, std::string(DROSKELM_TEST_DIR) + "/scripts/actors-lose.txt",
                                  "lose", &code);
  // The script's walk ends with the step that starts at picture 593.
  constexpr long kStandsFrom = 599;
  EXPECT_EQ(code, 0);
  const Outcome end = EndOfPlay(pictures);
  ASSERT_NE(end.last_play, nullptr);
  ASSERT_NE(end.after, nullptr);
  // The loop ended on health 0, with every bottle still to find.
  EXPECT_EQ(end.after->health, 0);
  EXPECT_EQ(end.after->bottles_left, 30);
  // The end sequence shows the maze (with "YOU LOSE...") until Esc; the
  // credits follow it.
  EXPECT_EQ(end.after->screen, "ending");
  EXPECT_EQ(pictures.back().screen, "credits");
  EXPECT_EQ(pictures.back().health, 0);

  bool flashed = false, flash_twice_running = false, flash_unhurt = false;
  long previous_health = 100;
  const Picture* standing = nullptr;
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    const Picture& p = pictures[i];
    if (p.screen != "play") continue;
    if (p.flip >= kStandsFrom) {
      if (standing == nullptr) standing = &p;
      EXPECT_EQ(p.player_x, standing->player_x) << p.flip;  // the player stands still
      EXPECT_EQ(p.player_y, standing->player_y) << p.flip;
    }
    EXPECT_LE(p.health, previous_health);
    if (p.flash) {
      flashed = true;
      if (p.health == previous_health) flash_unhurt = true;
      if (i > 0 && pictures[i - 1].flash) flash_twice_running = true;
    }
    previous_health = p.health;
  }
  ASSERT_NE(standing, nullptr);
  EXPECT_EQ(standing->health, 100);  // every hurt came while standing
  EXPECT_TRUE(flashed);
  EXPECT_FALSE(flash_twice_running);  // at most every second picture
  EXPECT_FALSE(flash_unhurt);         // only a frame that hurt flashes
}

TEST(PlayThrough, CollectingThirtyBottlesWinsTheGame) {
  // The fixture and its script are made for each other and for this seed by
  // tests/fixtures/actors/win/make_win.py: the monsters stand walled in, and
  // the walk passes thirty bottles and none of them.
  int code = -1;
  const std::string fixture = std::string(DROSKELM_TEST_DIR) + "/fixtures/actors/win";
  const auto pictures =
      RunTraced(fixture, 5, std::string(DROSKELM_TEST_DIR) + "/scripts/actors-win.txt", "win", &code);
  EXPECT_EQ(code, 0);
  const Outcome end = EndOfPlay(pictures);
  ASSERT_NE(end.last_play, nullptr);
  ASSERT_NE(end.after, nullptr);
  EXPECT_EQ(end.after->bottles_left, 0);
  EXPECT_EQ(end.after->health, 100);  // no monster came near
  EXPECT_EQ(end.after->screen, "ending");
  EXPECT_EQ(pictures.back().screen, "credits");
  EXPECT_EQ(pictures.back().bottles_left, 0);
  EXPECT_LT(end.after->flip, 1000);
  // Charge items on the way were taken up.
  EXPECT_GT(end.after->ammo, 5);
}

}  // namespace
