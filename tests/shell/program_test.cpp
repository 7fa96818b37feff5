// The game program as a player, a script or a tool starts it.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "base/png.h"

namespace {

namespace fs = std::filesystem;

struct Result {
  // -1 marks a run that didn't exit normally, such as one ended by a signal; real exit codes are 0
  // to 255.
  int exit_code = -1;
  std::string out, err;
};

// The process id keeps parallel test runs apart. A folder already there under the same tag is
// deleted first, so a tag must not be used again while its files are still needed.
fs::path TempDir(const std::string& tag) {
  const auto d = fs::temp_directory_path() / ("dk-prog-" + std::to_string(::getpid()) + "-" + tag);
  fs::remove_all(d);
  fs::create_directories(d);
  return d;
}

// A file that can't be opened gives an empty string, just like an empty file.
std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs the program through the shell, which splits args at spaces, and waits for it to end.
// DISPLAY is unset, so the program finds no X display through it. The -io suffix keeps this folder
// apart from one the caller made under the same tag.
Result RunGameProgram(const std::string& args, const std::string& tag) {
  const fs::path dir = TempDir(tag + "-io");
  const std::string cmd = "env -u DISPLAY " + std::string(DROSKELM_BINARY) + " " + args + " >" +
                          (dir / "out").string() + " 2>" + (dir / "err").string() + " </dev/null";
  const int status = std::system(cmd.c_str());
  Result r;
  // std::system returns a wait status, from which the exit code has to be unpacked.
  r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = Slurp(dir / "out");
  r.err = Slurp(dir / "err");
  fs::remove_all(dir);
  return r;
}

fs::path Script(const std::string& tag, const std::string& text) {
  const fs::path p = TempDir(tag) / "script.txt";
  // The temporary stream closes at the end of this statement, so the text is written out before
  // the path is returned.
  std::ofstream(p) << text;
  return p;
}

const std::string kData = std::string(" --data ") + DROSKELM_DATA_DIR;

TEST(Program, HelpAndVersion) {
  const Result help = RunGameProgram("--help", "help");
  EXPECT_EQ(help.exit_code, 0);
  for (const char* opt : {"--data", "--seed", "--headless", "--script", "--max-frames", "--dump-frames", "--trace"}) {
    EXPECT_NE(help.out.find(opt), std::string::npos) << opt;
  }
  const Result version = RunGameProgram("--version", "version");
  EXPECT_EQ(version.exit_code, 0);
  // Searching backwards from position 0 can only match at the start, which makes this a prefix
  // test.
  EXPECT_EQ(version.out.rfind("droskelm ", 0), 0u);
}

TEST(Program, BadArgumentsSayOneLine) {
  // 18446744073709551616 is 2^64, one past the largest unsigned 64-bit value.
  const char* cases[] = {"--bogus", "--seed abc", "--seed -1", "--seed 18446744073709551616", "--max-frames 0", "--script x.txt", "--headless --script /nonexistent.txt",
                         "--data /nonexistent-folder --headless"};
  for (const char* args : cases) {
    const Result r = RunGameProgram(args, "bad");
    EXPECT_EQ(r.exit_code, 1) << args;
    EXPECT_EQ(r.err.rfind("droskelm: ", 0), 0u) << args << ": " << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << args << ": " << r.err;
  }
}

TEST(Program, TitleKeyThenEscRunsToTheCreditsAndExitsZero) {
  const fs::path script = Script("esc", "0 key x\n3 key esc\n");
  const Result r = RunGameProgram("--headless" + kData + " --seed 5 --script " + script.string(), "esc");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
}

TEST(Program, ScriptThatRunsOutWhileTheGameWaitsIsAnError) {
  // Without a script no key can ever come, so the title has to fail rather than wait for ever.
  const Result r = RunGameProgram("--headless" + kData, "noscript");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("waits for a key"), std::string::npos) << r.err;
}

TEST(Program, MaxFramesDumpsAndTraces) {
  const fs::path dir = TempDir("dump");
  const fs::path script = Script("dump-script", "0 key x\n");
  const Result r = RunGameProgram("--headless" + kData + " --seed 9 --script " + script.string() + " --max-frames 4 --dump-frames " +
                           (dir / "frames").string() + " --trace " + (dir / "trace.jsonl").string(),
                       "dump");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // The limit counts the title too: picture 1 is the title, pictures 2 to 4 are play.
  for (int i = 1; i <= 4; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06d.png", i);
    int w = 0, h = 0;
    const auto pixels = dk::ReadIndexedPng(dir / "frames" / name, &w, &h);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 200);
  }
  EXPECT_FALSE(fs::exists(dir / "frames" / "frame-000005.png"));
  std::istringstream trace(Slurp(dir / "trace.jsonl"));
  std::string line;
  int n = 0;
  while (std::getline(trace, line)) {
    ++n;
    EXPECT_EQ(line.rfind("{\"Flip\":" + std::to_string(n) + ",\"Screen\":\"" + (n == 1 ? "title" : "play") + "\"", 0), 0u)
        << line.substr(0, 80);
    EXPECT_NE(line.find("\"Monsters\":["), std::string::npos);
  }
  EXPECT_EQ(n, 4);
  fs::remove_all(dir);
}

}  // namespace
