// What a run writes (the demo, the trace, the pictures, the timedemo line)
// goes where it was asked to, complete, and never over a file it must not
// touch, however the run ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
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

void WriteFile(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

class Outputs : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = FreshDir(std::string("outputs-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_ / "scratch");
    WriteFile(dir_ / "run.script", "0 key x\n6 key w\n20 key space\n40 key esc\n50 key esc\n");
  }
  void TearDown() override { fs::remove_all(dir_); }

  testing::Outcome Run(const std::vector<std::string>& args, const std::string& redirects = "") {
    return RunDroskelm(args, dir_, dir_ / "scratch", redirects);
  }
  testing::Outcome Record(const std::vector<std::string>& more = {}) {
    std::vector<std::string> args = {"--headless", "--data", kData, "--script", "run.script", "--seed", "5",
                                     "--record",   "run.demo"};
    args.insert(args.end(), more.begin(), more.end());
    return Run(args);
  }

  fs::path dir_;
};

// A standard descriptor closed by the caller must not be taken by an output
// file: the timedemo line would land inside the trace.
TEST_F(Outputs, AClosedStandardOutputIsNotTakenByTheTrace) {
  ASSERT_EQ(Record({"--trace", "recorded.trace"}).Code, 0);
  const std::string recorded = ReadBytes(dir_ / "recorded.trace");
  ASSERT_FALSE(recorded.empty());
  for (const char* closed : {">&-", "<&- >&-", "<&- >&- 2>&-"}) {
    fs::remove(dir_ / "timed.trace");
    const testing::Outcome o = Run({"--timedemo", "run.demo", "--data", kData, "--trace", "timed.trace"}, closed);
    EXPECT_EQ(o.Code, 0) << closed << ": " << o.Err;
    EXPECT_EQ(ReadBytes(dir_ / "timed.trace"), recorded) << closed;
  }
}

}  // namespace
}  // namespace dk
