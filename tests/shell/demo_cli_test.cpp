// --record, --playdemo and --timedemo as a person uses them: the replay shows
// what the recording showed, the timing run prints its one line, and a bad
// demo file gets one clear line and exit code 1.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "shell/demo_test_support.h"

namespace dk {
namespace {

namespace fs = std::filesystem;
using testing::FreshDir;
using testing::ReadBytes;
using testing::RunDroskelm;

const std::string kData = DROSKELM_DATA_DIR;
// A second set of data files, used to replay a demo against data it was not recorded on.
const std::string kHall = std::string(DROSKELM_TEST_DIR) + "/demos/hall";

// Counts newline characters, so a last line without one is not counted. A message that passes as
// one line is therefore also properly ended.
std::size_t Lines(const std::string& text) { return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')); }

void WriteFile(const fs::path& path, const std::string& bytes) {
  // The temporary stream closes at the end of the statement, so the bytes are on disk before a
  // game is started on them.
  std::ofstream(path, std::ios::binary) << bytes;
}

// Gives each test its own folder with an input script in it. Record must run before a test can
// replay run.demo.
class DemoCli : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = FreshDir(std::string("demo-cli-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    WriteFile(dir_ / "run.script", "0 key x\n6 key w\n12 mouse 70\n20 key space\n26 key tab\n40 key esc\n50 key esc\n");
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Records run.script into run.demo, with its trace and pictures.
  testing::Outcome Record(const std::vector<std::string>& more = {}) {
    // The file names are relative and end up in dir_, where the tests look for them. The seed is
    // fixed so that each recording starts from the same random state.
    std::vector<std::string> args = {"--headless", "--data", kData,           "--script",      "run.script",
                                     "--seed",     "77",     "--record", "run.demo", "--trace",       "record.trace",
                                     "--dump-frames", "record-frames"};
    // Extra arguments go last, for example a frame limit that cuts the recording short.
    args.insert(args.end(), more.begin(), more.end());
    return RunDroskelm(args, dir_);
  }

  fs::path dir_;
};

TEST_F(DemoCli, ReplaysShowWhatTheRecordingShowed) {
  const testing::Outcome rec = Record();
  ASSERT_EQ(rec.Code, 0) << rec.Err;
  EXPECT_EQ(rec.Err, "");
  const std::string trace = ReadBytes(dir_ / "record.trace");
  // The comparisons below would also hold for two empty traces, so the recording must first prove
  // that it ran for a while.
  ASSERT_GT(Lines(trace), 40u);

  // No --headless here, unlike the --playdemo run below: a timing run is expected to work without
  // it.
  const testing::Outcome timed =
      RunDroskelm({"--timedemo", "run.demo", "--data", kData, "--trace", "timed.trace"}, dir_);
  ASSERT_EQ(timed.Code, 0) << timed.Err;
  EXPECT_EQ(timed.Err, "");
  std::smatch m;
  // Groups 1 to 5 come from the first line and 6 to 14 from the second. The worst_phase piece
  // needs the longer raw string delimiter because its pattern contains a parenthesis followed by a
  // quote, which would end a plain raw string early.
  const std::regex summary(
      R"(^timedemo: frames=(\d+) seconds=(\d+\.\d{3}) fps=(\d+\.\d) median_ms=(\d+\.\d{3}) worst_ms=(\d+\.\d{3})\n)"
      R"(timedemo: passes=(\d+) median_ms=(\d+\.\d{3}) worst_ms=(\d+\.\d{3}) worst_pass=(\d+) )"
      R"re(worst_phase="([A-Za-z &]+)" worst_phase_ms=(\d+\.\d{3}) excluded_ms=(\d+\.\d{3}) )re"
      R"(cpu_median_ms=(\d+\.\d{3}) cpu_worst_ms=(\d+\.\d{3})\n$)");
  ASSERT_TRUE(std::regex_match(timed.Out, m, summary)) << timed.Out;
  // The trace has one line for each frame, so its length must equal the reported frame count.
  EXPECT_EQ(std::stoul(m[1]), Lines(trace));
  EXPECT_LE(std::stod(m[4]), std::stod(m[5]));
  // Every pass of the loop shows one picture; the title and the credits
  // show theirs outside it.
  EXPECT_GT(std::stoul(m[6]), 0u);
  EXPECT_LT(std::stoul(m[6]), std::stoul(m[1]));
  EXPECT_LE(std::stod(m[7]), std::stod(m[8]));
  // Passes are numbered from 1, so the worst one lies between 1 and the number of passes.
  EXPECT_GE(std::stoul(m[9]), 1u);
  EXPECT_LE(std::stoul(m[9]), std::stoul(m[6]));
  // A phase is a part of a pass, so the worst phase cannot take longer than the worst pass.
  EXPECT_LE(std::stod(m[11]), std::stod(m[8]));
  EXPECT_LE(std::stod(m[13]), std::stod(m[14]));
  EXPECT_EQ(ReadBytes(dir_ / "timed.trace"), trace);
  EXPECT_FALSE(fs::exists(dir_ / "record-frames" / "frame-999999.png"));

  const testing::Outcome watched = RunDroskelm(
      {"--playdemo", "run.demo", "--headless", "--data", kData, "--trace", "watched.trace", "--dump-frames", "watched"},
      dir_);
  ASSERT_EQ(watched.Code, 0) << watched.Err;
  EXPECT_EQ(watched.Out, "");
  EXPECT_EQ(ReadBytes(dir_ / "watched.trace"), trace);
  std::size_t pictures = 0;
  for (const auto& entry : fs::directory_iterator(dir_ / "record-frames")) {
    // Goes by the recording's pictures and compares each with the replay's file of the same name,
    // byte for byte.
    ++pictures;
    EXPECT_EQ(ReadBytes(dir_ / "watched" / entry.path().filename()), ReadBytes(entry.path())) << entry.path();
  }
  // One picture for each trace line. As the trace has more than 40 lines, this also shows that the
  // loop did not pass over an empty folder.
  EXPECT_EQ(pictures, Lines(trace));
}

TEST_F(DemoCli, TimingRunWritesNothingButItsTwoLines) {
  ASSERT_EQ(Record().Code, 0);
  // This folder starts with one entry, the copied demo, so a count of one after the run means that
  // nothing was added to it.
  const fs::path quiet = dir_ / "quiet";
  fs::create_directories(quiet);
  fs::copy_file(dir_ / "run.demo", quiet / "run.demo");
  const fs::path scratch = dir_ / "scratch";
  fs::create_directories(scratch);
  const testing::Outcome o = RunDroskelm({"--timedemo", "run.demo", "--data", kData}, quiet, scratch);
  EXPECT_EQ(o.Code, 0) << o.Err;
  EXPECT_EQ(Lines(o.Out), 2u);
  EXPECT_EQ(std::distance(fs::directory_iterator(quiet), fs::directory_iterator{}), 1);
}

TEST_F(DemoCli, FrameLimitsEndRecordingAndReplayAlike) {
  ASSERT_EQ(Record({"--max-frames", "25"}).Code, 0);
  // The limit of 25 is stored by way of the demo's length: the replay below is given no limit and
  // still has to stop at 25 frames.
  EXPECT_EQ(Lines(ReadBytes(dir_ / "record.trace")), 25u);
  const testing::Outcome full = RunDroskelm({"--timedemo", "run.demo", "--data", kData}, dir_);
  EXPECT_EQ(full.Code, 0) << full.Err;
  // The space after the number is part of the match, so that 250 frames would not pass for 25.
  EXPECT_NE(full.Out.find("frames=25 "), std::string::npos) << full.Out;
  // A limit of its own stops a replay early, without a verdict.
  const testing::Outcome part = RunDroskelm({"--timedemo", "run.demo", "--data", kData, "--max-frames", "10"}, dir_);
  EXPECT_EQ(part.Code, 0) << part.Err;
  EXPECT_NE(part.Out.find("frames=10 "), std::string::npos) << part.Out;
}

TEST_F(DemoCli, BadDemosGetOneLineAndExitCode1) {
  ASSERT_EQ(Record().Code, 0);
  const std::string good = ReadBytes(dir_ / "run.demo");
  std::string newer = good;
  // Byte 8 carries the format number. The message expected for this file is the one about a newer
  // format, not the one about corruption, although the contents no longer match what was recorded.
  newer[8] = 4;
  std::string flipped = good;
  // Turns over one bit in the middle and keeps the length, so the damage can be found from the
  // contents but not from the size.
  flipped[good.size() / 2] = static_cast<char>(flipped[good.size() / 2] ^ 0x10);
  WriteFile(dir_ / "cut.demo", good.substr(0, good.size() - 7));
  WriteFile(dir_ / "newer.demo", newer);
  WriteFile(dir_ / "flipped.demo", flipped);
  WriteFile(dir_ / "empty.demo", "");
  fs::copy_file(dir_ / "run.script", dir_ / "script.demo");

  // The data member is the folder the replay runs on, and problem is a piece of text that the
  // error line must contain.
  struct Case {
    const char* file;
    std::string data;
    std::string problem;
  };
  const Case cases[] = {
      {"cut.demo", kData, "truncated"},
      {"newer.demo", kData, "made by a newer droskelm (demo format 4, this one reads 3)"},
      {"flipped.demo", kData, "corrupted"},
      {"empty.demo", kData, "not a droskelm demo (the file is empty)"},
      {"script.demo", kData, "not a droskelm demo"},
      {"missing.demo", kData, "demo file not found"},
      {"run.demo", kHall, "recorded on other data files than those in " + kHall},
  };
  for (const Case& c : cases) {
    // Both ways of replaying must refuse the file with the same kind of line.
    for (const char* mode : {"--timedemo", "--playdemo"}) {
      const testing::Outcome o = RunDroskelm({mode, c.file, "--headless", "--data", c.data}, dir_);
      EXPECT_EQ(o.Code, 1) << c.file << " " << mode;
      EXPECT_EQ(o.Out, "") << c.file << " " << mode;
      EXPECT_EQ(Lines(o.Err), 1u) << o.Err;
      // A search limited to position 0 tests for a prefix: the line starts with the program's name
      // and then the file as it was given.
      EXPECT_EQ(o.Err.rfind(std::string("droskelm: ") + c.file + ": ", 0), 0u) << o.Err;
      EXPECT_NE(o.Err.find(c.problem), std::string::npos) << o.Err;
    }
  }
}

TEST_F(DemoCli, ARecordingThatCannotBeWrittenOrRunLeavesNoFile) {
  const testing::Outcome no_folder = RunDroskelm(
      {"--headless", "--data", kData, "--script", "run.script", "--record", "no/such/folder/run.demo"}, dir_);
  EXPECT_EQ(no_folder.Code, 1);
  EXPECT_EQ(no_folder.Err.rfind("droskelm: no/such/folder/run.demo: cannot write the demo file", 0), 0u)
      << no_folder.Err;

  // Data the game cannot load: a missing map is found before the demo file
  // is made, an empty one when the game reads it; neither leaves a demo.
  fs::create_directories(dir_ / "no-data");
  // A full copy with only the map emptied, so that the map is the one thing the game can stumble
  // over.
  fs::copy(kData, dir_ / "empty-map", fs::copy_options::recursive);
  WriteFile(dir_ / "empty-map" / "Map.Txt", "");
  for (const char* data : {"no-data", "empty-map"}) {
    const testing::Outcome o =
        RunDroskelm({"--headless", "--data", data, "--script", "run.script", "--record", "x.demo"}, dir_);
    EXPECT_EQ(o.Code, 1) << data;
    EXPECT_EQ(Lines(o.Err), 1u) << o.Err;
    EXPECT_NE(o.Err.find("Map.Txt"), std::string::npos) << o.Err;
    // Both rounds use the name x.demo, so a file left by the first would also show in the second.
    EXPECT_FALSE(fs::exists(dir_ / "x.demo")) << data;
  }
}

TEST_F(DemoCli, AReplayTakesNeitherSeedNorScript) {
  // A valid demo is made first, so that a refusal below comes from the options and not from the
  // file.
  ASSERT_EQ(Record().Code, 0);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--timedemo", "run.demo", "--seed", "3"},
        std::vector<std::string>{"--playdemo", "run.demo", "--headless", "--script", "run.script"},
        std::vector<std::string>{"--timedemo", "run.demo", "--record", "again.demo"}}) {
    const testing::Outcome o = RunDroskelm(args, dir_);
    EXPECT_EQ(o.Code, 1) << args[0];
    EXPECT_EQ(Lines(o.Err), 1u) << o.Err;
  }
}

}  // namespace
}  // namespace dk
