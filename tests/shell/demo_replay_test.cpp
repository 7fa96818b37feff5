// The recorded games under tests/demos/ replay to the state they ended in.
// When a change alters what the game does on purpose, they are recorded anew
// with scripts/record-demos in the same commit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/demo/demo_format.h"
#include "shell/demo_test_support.h"

namespace dk {
namespace {

namespace fs = std::filesystem;
using testing::FreshDir;
using testing::ReadBytes;
using testing::RunDroskelm;

// The replay runs the game from this folder, so a relative folder in an args line, such as "data",
// is resolved against it.
const fs::path kSourceDir = fs::path(DROSKELM_TEST_DIR).parent_path();
const fs::path kDemoDir = fs::path(DROSKELM_TEST_DIR) / "demos";

// Directory iteration has no defined order. Sorting the paths keeps the order of the generated
// tests the same from one machine to the next.
std::vector<fs::path> Scripts() {
  std::vector<fs::path> scripts;
  for (const auto& entry : fs::directory_iterator(kDemoDir)) {
    if (entry.path().extension() == ".script") scripts.push_back(entry.path());
  }
  std::sort(scripts.begin(), scripts.end());
  return scripts;
}

// The data folder of a demo, from the "# args:" line of its script.
std::vector<std::string> ReplayArgs(const fs::path& script) {
  std::istringstream lines(ReadBytes(script));
  std::string line;
  while (std::getline(lines, line)) {
    // Searching backwards from position 0 can match only at the start of the line, which makes
    // this a prefix test. The prefix is 7 characters long, hence the substr(7) below.
    if (line.rfind("# args:", 0) != 0) continue;
    std::istringstream words(line.substr(7));
    std::string word;
    while (words >> word) {
      std::string folder;
      // Other words are skipped, and a "--data" with no folder after it yields nothing, so the
      // search goes on to the next args line. The first complete pair wins, and without one the
      // result is empty.
      if (word == "--data" && words >> folder) return {"--data", folder};
    }
  }
  return {};
}

// A test name made of a file name: letters and digits only.
std::string Identifier(const std::string& name) {
  // The cast matters because isalnum is undefined for negative char values. A name such as "a-b.c"
  // becomes "a_b_c".
  std::string id;
  for (char c : name) id += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return id;
}

TEST(ShippedDemos, ThereAreDemosOnTheShippedDataAndOnAFixture) {
  int shipped = 0, fixture = 0;
  for (const fs::path& script : Scripts()) {
    const auto args = ReplayArgs(script);
    ASSERT_EQ(args.size(), 2u) << script << " has no \"# args: --data FOLDER\" line";
    (args[1] == "data" ? shipped : fixture)++;
  }
  EXPECT_GE(shipped, 1);
  EXPECT_GE(fixture, 1);
}

// This runs when the tests are registered, so a new script becomes a test of its own with no
// change here.
std::vector<std::string> ScriptNames() {
  std::vector<std::string> names;
  for (const fs::path& p : Scripts()) names.push_back(p.string());
  return names;
}

class ShippedDemo : public ::testing::TestWithParam<std::string> {};

TEST_P(ShippedDemo, ReplaysToItsRecordedEnd) {
  const fs::path script(GetParam());
  fs::path demo = script;
  demo.replace_extension(".demo");
  // Checked before the scratch folder is made, so a missing demo leaves nothing behind.
  ASSERT_TRUE(fs::exists(demo)) << demo << " is missing: record it with scripts/record-demos";
  const fs::path scratch = FreshDir("shipped-demo-" + script.stem().string());
  std::vector<std::string> args = {"--timedemo", demo.string()};
  for (const auto& a : ReplayArgs(script)) args.push_back(a);
  const testing::Outcome o = RunDroskelm(args, kSourceDir, scratch);
  EXPECT_EQ(o.Code, 0) << o.Err
                       << "The game no longer plays this demo as it was recorded. If the change of behaviour is "
                          "intended, re-record with scripts/record-demos and say why in the commit message.";
  // The whole output must be these two lines and nothing more. The phase name allows spaces and an
  // ampersand for names such as "Hud & FPS".
  const std::regex summary(
      R"(^timedemo: frames=\d+ seconds=[0-9.]+ fps=[0-9.]+ median_ms=[0-9.]+ worst_ms=[0-9.]+\n)"
      R"re(timedemo: passes=\d+ median_ms=[0-9.]+ worst_ms=[0-9.]+ worst_pass=\d+ worst_phase="[A-Za-z &]+" )re"
      R"(worst_phase_ms=[0-9.]+ excluded_ms=[0-9.]+ cpu_median_ms=[0-9.]+ cpu_worst_ms=[0-9.]+\n$)");
  EXPECT_TRUE(std::regex_match(o.Out, summary)) << o.Out;
  fs::remove_all(scratch);
}

// Read and written again, a demo recorded before is the same bytes: the
// entries decoded once keep everything the stream said.
TEST_P(ShippedDemo, ReadsBackToItsOwnBytes) {
  fs::path demo(GetParam());
  demo.replace_extension(".demo");
  EXPECT_EQ(SerializeDemo(LoadDemo(demo)), ReadBytes(demo));
}

// Demos recorded by earlier builds and never recorded anew (docs/DEMOS.md):
// a run cut short by SIGTERM and a paced one, both on the shipped data.
// Demos are forever: a later build reads them and replays them to their end.
TEST(EarlierDemos, ReplayOnThisBuild) {
  struct Case {
    const char* file;
    const char* says;  // on standard error, "" for nothing
  };
  for (const Case& c : {Case{"cut-by-sigterm.demo", ": the recording was cut short by SIGTERM after frame 1344; the "
                                                    "replay agrees with it up to there\n"},
                        Case{"paced-lose.demo", ""}}) {
    const fs::path demo = kDemoDir / "earlier" / c.file;
    const fs::path scratch = FreshDir(std::string("earlier-demo-") + c.file);
    const testing::Outcome o = RunDroskelm({"--timedemo", demo.string(), "--data", "data"}, kSourceDir, scratch);
    EXPECT_EQ(o.Code, 0) << c.file << ": " << o.Err
                         << "A demo recorded by an earlier build no longer replays: demos are forever.";
    EXPECT_EQ(o.Err, *c.says ? "droskelm: " + demo.string() + c.says : "") << c.file;
    EXPECT_EQ(SerializeDemo(LoadDemo(demo)), ReadBytes(demo)) << c.file;
    fs::remove_all(scratch);
  }
}

INSTANTIATE_TEST_SUITE_P(Demos, ShippedDemo, ::testing::ValuesIn(ScriptNames()),
                         [](const auto& param_info) { return Identifier(fs::path(param_info.param).stem().string()); });

}  // namespace
}  // namespace dk
