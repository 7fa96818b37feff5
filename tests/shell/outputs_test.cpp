// What a run writes (the demo, the trace, the pictures, the timedemo line)
// goes where it was asked to, complete, and never over a file it must not
// touch, however the run ends: refused before the start, failed on a full
// disk, or ended by a signal.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "e2e/processes.h"
#include "shell/demo_test_support.h"

namespace dk {
namespace {

namespace fs = std::filesystem;
using testing::FreshDir;
using testing::Quote;
using testing::ReadBytes;
using testing::RunDroskelm;
using namespace std::chrono_literals;

const std::string kData = DROSKELM_DATA_DIR;
const std::string kOld = "what was there before\n";

void WriteFile(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::size_t Lines(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// The names in `dir` that are none of `known`: an output's temporary file
// left behind, a picture cut short.
std::vector<std::string> Strays(const fs::path& dir, const std::vector<std::string>& known) {
  std::vector<std::string> strays;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (std::find(known.begin(), known.end(), name) == known.end()) strays.push_back(name);
  }
  return strays;
}

// The size of the largest regular file the process has open in `dir` (the
// trace's temporary file, which may have no name). Files it holds elsewhere,
// such as those it got from the test before it started the game, do not count.
std::uintmax_t LargestOpenFile(pid_t pid, const fs::path& dir) {
  std::uintmax_t largest = 0;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
    struct stat st {};
    const fs::path file = fs::read_symlink(entry.path(), ec);
    if (ec || file.string().rfind(dir.string() + "/", 0) != 0) continue;
    if (::stat(entry.path().c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
      largest = std::max(largest, static_cast<std::uintmax_t>(st.st_size));
    }
  }
  return largest;
}

// A run refused: exit code 1 and one line on standard error that begins
// with `says`.
void ExpectRefused(const testing::Outcome& o, const std::string& says) {
  EXPECT_EQ(o.Code, 1) << says;
  EXPECT_EQ(o.Err.rfind("droskelm: " + says, 0), 0u) << o.Err;
  EXPECT_EQ(Lines(o.Err), 1u) << o.Err;
}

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
  std::vector<std::string> Play(const std::vector<std::string>& more, const std::string& data = kData) {
    std::vector<std::string> args = {"--headless", "--data", data, "--script", "run.script", "--seed", "5"};
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }
  testing::Outcome Record(const std::vector<std::string>& more = {}) {
    std::vector<std::string> args = {"--record", "run.demo"};
    args.insert(args.end(), more.begin(), more.end());
    return Run(Play(args));
  }
  // Runs the game with its files limited to `blocks` KiB (SIGXFSZ ignored,
  // so a write beyond fails with EFBIG); its errors go through a pipe, out
  // of the limit's reach.
  // With `ignore_xfsz` false SIGXFSZ keeps its default action, ending the
  // process unless the game catches it.
  testing::Outcome RunLimited(const std::vector<std::string>& args, int blocks, bool ignore_xfsz = true) {
    std::string command = "cd " + Quote(dir_.string()) + " && (" + (ignore_xfsz ? "trap '' XFSZ; " : "") +
                          "ulimit -f " + std::to_string(blocks) + "; exec " + Quote(DROSKELM_BINARY);
    for (const auto& a : args) {
      command += ' ';
      command += Quote(a);
    }
    command += " >/dev/null) 2>&1 | cat >" + Quote((dir_ / "scratch" / "stderr.txt").string()) +
               "; exit ${PIPESTATUS[0]}";
    const std::string shell = "bash -c " + Quote(command);
    const int status = std::system(shell.c_str());
    testing::Outcome o;
    o.Code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    o.Err = ReadBytes(dir_ / "scratch" / "stderr.txt");
    return o;
  }

  // Runs the game with standard output a pipe whose reading end is closed
  // before it starts, so that its first write there fails.
  testing::Outcome RunIntoAPipeNobodyReads(const std::vector<std::string>& args) {
    int fds[2];
    if (::pipe(fds) != 0) return {};
    ::close(fds[0]);
    const fs::path err = dir_ / "scratch" / "stderr.txt";
    const pid_t pid = ::fork();
    if (pid == 0) {
      const int err_fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (err_fd < 0 || ::dup2(fds[1], 1) < 0 || ::dup2(err_fd, 2) < 0 || ::chdir(dir_.c_str()) != 0) ::_exit(127);
      ::signal(SIGPIPE, SIG_DFL);
      std::vector<std::string> argv = {DROSKELM_BINARY};
      argv.insert(argv.end(), args.begin(), args.end());
      std::vector<char*> c_argv;
      for (auto& a : argv) c_argv.push_back(a.data());
      c_argv.push_back(nullptr);
      ::execv(DROSKELM_BINARY, c_argv.data());
      ::_exit(127);
    }
    ::close(fds[1]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    testing::Outcome o;
    o.Code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    o.Err = ReadBytes(err);
    return o;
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

// A run that fails after its outputs were opened leaves the files that were
// there as they were, and nothing else.
TEST_F(Outputs, ARunThatFailsKeepsTheOldFiles) {
  WriteFile(dir_ / "run.demo", kOld);
  WriteFile(dir_ / "run.trace", kOld);
  fs::copy(kData, dir_ / "empty-map", fs::copy_options::recursive);
  WriteFile(dir_ / "empty-map" / "Map.Txt", "");  // found only when the game reads it
  WriteFile(dir_ / "bad.script", "0 key x\nnonsense\n");
  const std::vector<std::string> cases[] = {
      {"--headless", "--data", "empty-map", "--script", "run.script", "--record", "run.demo", "--trace", "run.trace"},
      {"--headless", "--data", kData, "--script", "bad.script", "--record", "run.demo", "--trace", "run.trace"},
  };
  for (const auto& args : cases) {
    const testing::Outcome o = Run(args);
    EXPECT_EQ(o.Code, 1) << args[2] << " " << args[4];
    EXPECT_EQ(Lines(o.Err), 1u) << o.Err;
    EXPECT_EQ(ReadBytes(dir_ / "run.demo"), kOld) << o.Err;
    EXPECT_EQ(ReadBytes(dir_ / "run.trace"), kOld) << o.Err;
    EXPECT_EQ(Strays(dir_, {"scratch", "run.script", "bad.script", "empty-map", "run.demo", "run.trace"}),
              std::vector<std::string>{});
  }
}

TEST_F(Outputs, AnOutputOverAnInputOrOntoADeviceIsRefusedAndTouchesNothing) {
  ASSERT_EQ(Record().Code, 0);
  const std::string demo = ReadBytes(dir_ / "run.demo");
  fs::copy(kData, dir_ / "data", fs::copy_options::recursive);
  const std::string map = ReadBytes(dir_ / "data" / "Map.Txt");
  const std::string script = ReadBytes(dir_ / "run.script");
  fs::create_symlink("data/Map.Txt", dir_ / "map-link");
  // A device of our own (a copy of /dev/null, where this may be made), so
  // that a fault cannot harm the real one.
  const bool device = ::mknod((dir_ / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
  struct Case {
    std::vector<std::string> args;
    std::string says;
  };
  std::vector<Case> cases = {
      {Play({"--record", "data/Map.Txt"}, "data"),
       "data/Map.Txt: cannot write the demo file: it is the map file of this run"},
      {Play({"--record", "map-link"}, "data"), "map-link: cannot write the demo file: it is the map file"},
      {Play({"--trace", "data/Textures/tex3.dat"}, "data"),
       "data/Textures/tex3.dat: cannot write the trace file: it is a texture file of this run"},
      {Play({"--record", "run.script"}), "run.script: cannot write the demo file: it is the input script of this run"},
      {Play({"--trace", "./run.script"}), "./run.script: cannot write the trace file: it is the input script"},
      {{"--timedemo", "run.demo", "--data", kData, "--trace", "run.demo"},
       "run.demo: cannot write the trace file: it is the demo played of this run"},
      {Play({"--record", "both", "--trace", "./both"}), "both: --record and --trace name the same file"},
      {Play({"--record", "scratch"}), "scratch: cannot write the demo file: it is a folder"},
  };
  if (device) {
    cases.push_back({Play({"--record", "null"}), "null: cannot write the demo file: it is not a regular file"});
    cases.push_back({Play({"--trace", "null"}), "null: cannot write the trace file: it is not a regular file"});
  }
  for (const Case& c : cases) ExpectRefused(Run(c.args), c.says);
  EXPECT_EQ(ReadBytes(dir_ / "data" / "Map.Txt"), map);
  EXPECT_EQ(ReadBytes(dir_ / "run.script"), script);
  EXPECT_EQ(ReadBytes(dir_ / "run.demo"), demo);
  EXPECT_FALSE(fs::exists(dir_ / "both"));
  if (device) {
    EXPECT_TRUE(fs::is_character_file(dir_ / "null"));
  }
  EXPECT_EQ(Strays(dir_, {"scratch", "run.script", "run.demo", "data", "map-link", "null"}),
            std::vector<std::string>{});
}

// Every output, not only the demo and the trace by their paths: the dumped
// frames, standard output, a new file reached by two paths, and a name the
// game would find in another case. Each is refused before the game starts,
// in one line, and touches nothing.
TEST_F(Outputs, EveryOutputIsCheckedAgainstTheInputsAndEachOtherUnderAnySpelling) {
  ASSERT_EQ(Record().Code, 0);
  const std::string demo = ReadBytes(dir_ / "run.demo");
  fs::copy(kData, dir_ / "data", fs::copy_options::recursive);
  const std::string map = ReadBytes(dir_ / "data" / "Map.Txt");
  // A data folder whose files are spelt otherwise than the game spells them.
  fs::copy(kData, dir_ / "upper", fs::copy_options::recursive);
  fs::rename(dir_ / "upper" / "Map.Txt", dir_ / "upper" / "MAP.TXT");
  fs::create_directories(dir_ / "frames");
  fs::create_symlink("../data/Map.Txt", dir_ / "frames" / "frame-000003.png");
  WriteFile(dir_ / "taken.demo", kOld);
  // One folder under two names that no path arithmetic can see through.
  fs::create_directories(dir_ / "a");
  fs::create_directories(dir_ / "b");
  struct Unmount {
    fs::path Where;
    bool Mounted;
    ~Unmount() {
      if (Mounted) std::system(("umount " + Quote(Where.string())).c_str());
    }
  } bind{dir_ / "b", std::system(("mount --bind " + Quote((dir_ / "a").string()) + " " + Quote((dir_ / "b").string()) +
                                  " 2>/dev/null")
                                     .c_str()) == 0};
  const std::string long_name(256, 'n');
  struct Case {
    std::vector<std::string> args;
    std::string redirects;
    std::string says;
  };
  std::vector<Case> cases = {
      {Play({"--dump-frames", "frames"}, "data"), "",
       "frames/frame-000003.png: cannot write the picture: it is the map file of this run"},
      {Play({"--record", "frames/frame-000002.png", "--dump-frames", "frames"}, "data"), "",
       "frames/frame-000002.png: cannot write the demo file: --dump-frames writes its pictures there"},
      {Play({"--trace", "-"}, "data"), ">>data/Map.Txt",
       "standard output: cannot write the trace file: it is the map file of this run"},
      {{"--timedemo", "run.demo", "--data", "data"}, ">>run.demo",
       "standard output: cannot write the timedemo line: it is the demo played of this run"},
      {Play({"--record", "taken.demo", "--trace", "-"}, "data"), ">>taken.demo",
       "standard output: cannot write the trace file: it is the demo file of this run"},
      {{"--timedemo", "run.demo", "--data", "data", "--trace", "taken.demo"}, ">>taken.demo",
       "standard output: cannot write the timedemo line: it is the trace file of this run"},
      {Play({"--record", "upper/Map.Txt"}, "upper"), "",
       "upper/Map.Txt: cannot write the demo file: the game would read it as the map file (it finds its files by "
       "name in any case)"},
      {Play({"--trace", "upper/Textures/TEX2.DAT"}, "upper"), "",
       "upper/Textures/TEX2.DAT: cannot write the trace file: the game would read it as a texture file"},
      {Play({"--record", "upper/TEXTURES"}, "upper"), "",
       "upper/TEXTURES: cannot write the demo file: the game would read it as the textures folder"},
      {Play({"--record", ""}), "", "cannot write the demo file: its name is empty"},
      {Play({"--trace", ""}), "", "cannot write the trace file: its name is empty"},
      {Play({"--dump-frames", ""}), "", "cannot make the frames folder: its name is empty"},
      {Play({"--record", "scratch/"}), "", "scratch/: cannot write the demo file: it names a folder, not a file"},
      {Play({"--trace", "scratch/.."}), "", "scratch/..: cannot write the trace file: it names a folder, not a file"},
      {Play({"--record", long_name}), "", long_name + ": cannot write the demo file (File name too long)"},
  };
  if (bind.Mounted) {
    cases.push_back({Play({"--record", "a/x", "--trace", "b/x"}), "", "a/x: --record and --trace name the same file"});
  }
  for (const Case& c : cases) ExpectRefused(Run(c.args, c.redirects), c.says);
  EXPECT_EQ(ReadBytes(dir_ / "data" / "Map.Txt"), map);
  EXPECT_EQ(ReadBytes(dir_ / "run.demo"), demo);
  EXPECT_EQ(ReadBytes(dir_ / "taken.demo"), kOld);
  EXPECT_TRUE(fs::is_symlink(dir_ / "frames" / "frame-000003.png"));
  EXPECT_EQ(Strays(dir_ / "frames", {"frame-000003.png"}), std::vector<std::string>{});
  EXPECT_EQ(Strays(dir_ / "a", {}), std::vector<std::string>{});
  EXPECT_EQ(Strays(dir_ / "upper", {"MAP.TXT", "Textures"}), std::vector<std::string>{});
  EXPECT_EQ(Strays(dir_, {"scratch", "run.script", "run.demo", "data", "upper", "frames", "taken.demo", "a", "b"}),
            std::vector<std::string>{});
}

// The window's present log (DROSKELM_PRESENT_LOG, for the window's tests)
// is an output like the others: refused over an input or another output
// before the window opens, and touching nothing. A run without a window
// writes none.
TEST_F(Outputs, TheWindowsPresentLogIsCheckedLikeEveryOtherOutput) {
  ASSERT_EQ(Record().Code, 0);
  const std::string demo = ReadBytes(dir_ / "run.demo");
  fs::copy(kData, dir_ / "data", fs::copy_options::recursive);
  const std::string map = ReadBytes(dir_ / "data" / "Map.Txt");
  WriteFile(dir_ / "empty.ini", "");
  const std::vector<std::string> window = {"--data", "data", "--config", "empty.ini"};
  auto with = [&](std::vector<std::string> more) {
    std::vector<std::string> args = window;
    args.insert(args.end(), more.begin(), more.end());
    return args;
  };
  struct Case {
    std::string log;
    std::vector<std::string> args;
    std::string says;
  };
  const std::vector<Case> cases = {
      {"data/Map.Txt", with({}), "data/Map.Txt: cannot write the present log: it is the map file of this run"},
      {"data/Textures/TEX1.DAT", with({}),
       "data/Textures/TEX1.DAT: cannot write the present log: the game would read it as a texture file"},
      {"run.demo", with({"--playdemo", "run.demo"}),
       "run.demo: cannot write the present log: it is the demo played of this run"},
      {"empty.ini", with({}), "empty.ini: cannot write the present log: it is the settings file of this run"},
      {"./new.demo", with({"--record", "new.demo"}), "new.demo: --record and DROSKELM_PRESENT_LOG name the same file"},
      {"trace.txt", with({"--trace", "trace.txt"}),
       "trace.txt: --trace and DROSKELM_PRESENT_LOG name the same file"},
      {"scratch", with({}), "scratch: cannot write the present log: it is a folder"},
  };
  for (const Case& c : cases) {
    ::setenv("DROSKELM_PRESENT_LOG", c.log.c_str(), 1);
    ExpectRefused(Run(c.args), c.says);
  }
  // The harness has no window: the variable means nothing there.
  ::setenv("DROSKELM_PRESENT_LOG", "data/Map.Txt", 1);
  const testing::Outcome headless = Run(Play({}, "data"));
  ::unsetenv("DROSKELM_PRESENT_LOG");
  EXPECT_EQ(headless.Code, 0) << headless.Err;
  EXPECT_EQ(ReadBytes(dir_ / "data" / "Map.Txt"), map);
  EXPECT_EQ(ReadBytes(dir_ / "run.demo"), demo);
  EXPECT_EQ(Strays(dir_, {"scratch", "run.script", "run.demo", "data", "empty.ini"}), std::vector<std::string>{});
}

// A name as long as the file system allows is written: the temporary file
// beside it has a short name of its own. A symbolic link that leads to a
// file not made yet is written where it leads, and stays a link.
TEST_F(Outputs, ALongNameAndALinkToAFileNotMadeYetAreWrittenWhereTheyLead) {
  const std::string long_name(250, 'n');
  fs::create_directories(dir_ / "demos");
  fs::create_symlink("demos/today.demo", dir_ / "latest.demo");
  fs::create_symlink("today.trace", dir_ / "demos" / "latest.trace");
  const testing::Outcome o = Run(Play({"--record", long_name, "--trace", "demos/latest.trace"}));
  EXPECT_EQ(o.Code, 0) << o.Err;
  EXPECT_TRUE(fs::is_regular_file(dir_ / long_name));
  EXPECT_TRUE(fs::is_regular_file(dir_ / "demos" / "today.trace"));
  EXPECT_TRUE(fs::is_symlink(dir_ / "demos" / "latest.trace"));
  const testing::Outcome linked = Run(Play({"--record", "latest.demo"}));
  EXPECT_EQ(linked.Code, 0) << linked.Err;
  EXPECT_TRUE(fs::is_symlink(dir_ / "latest.demo"));
  EXPECT_EQ(ReadBytes(dir_ / "demos" / "today.demo"), ReadBytes(dir_ / long_name));
  EXPECT_EQ(Strays(dir_, {"scratch", "run.script", "run.demo", long_name, "demos", "latest.demo"}),
            std::vector<std::string>{});
  EXPECT_EQ(Strays(dir_ / "demos", {"today.demo", "today.trace", "latest.trace"}), std::vector<std::string>{});
}

// A run killed outright leaves nothing but the files that were there.
TEST_F(Outputs, ARunKilledOutrightLeavesNothingBehind) {
  WriteFile(dir_ / "long.script", "0 key x\n6 key w\n30 mouse 40\n1000000000 key esc\n");
  WriteFile(dir_ / "run.demo", kOld);
  WriteFile(dir_ / "run.trace", kOld);
  e2e::Process game({DROSKELM_BINARY, "--headless", "--data", kData, "--script", "long.script", "--seed", "9",
                     "--record", "run.demo", "--trace", "run.trace"},
                    e2e::Environment({}, {}), dir_ / "scratch" / "out", dir_ / "scratch" / "err", dir_);
  ASSERT_TRUE(e2e::WaitFor([&] { return LargestOpenFile(game.Pid(), dir_) > 100'000; }, 60s));
  game.Kill();
  EXPECT_EQ(ReadBytes(dir_ / "run.demo"), kOld);
  EXPECT_EQ(ReadBytes(dir_ / "run.trace"), kOld);
  // Where the file system gives no unnamed files, what the killed run left is
  // removed by the next run that writes in the folder.
  EXPECT_EQ(Record({"--trace", "next.trace"}).Code, 0);
  EXPECT_EQ(Strays(dir_, {"scratch", "run.script", "long.script", "run.demo", "run.trace", "next.trace"}),
            std::vector<std::string>{});
}

TEST_F(Outputs, TheTraceMayGoToStandardOutput) {
  ASSERT_EQ(Record({"--trace", "run.trace"}).Code, 0);
  const testing::Outcome o = Run({"--playdemo", "run.demo", "--headless", "--data", kData, "--trace", "-"});
  EXPECT_EQ(o.Code, 0) << o.Err;
  EXPECT_EQ(o.Out, ReadBytes(dir_ / "run.trace"));
  EXPECT_FALSE(fs::exists(dir_ / "-"));
}

// A full disk: every output says so with the reason, the run fails, the old
// file stays and no part of the new one is left.
TEST_F(Outputs, AWriteThatFailsIsOneLineWithItsReason) {
  struct Case {
    std::vector<std::string> more;
    const char* file;
    const char* says;
  };
  const Case cases[] = {
      {{"--trace", "run.trace"}, "run.trace", "run.trace: cannot write the trace file (File too large)"},
      {{"--record", "run.demo"}, "run.demo", "run.demo: cannot write the demo file (File too large)"},
      {{"--dump-frames", "frames"}, nullptr, "cannot write the picture (File too large)"},
  };
  for (const Case& c : cases) {
    if (c.file != nullptr) WriteFile(dir_ / c.file, kOld);
    const testing::Outcome o = RunLimited(Play(c.more), 0);
    EXPECT_EQ(o.Code, 1) << c.says;
    EXPECT_NE(o.Err.find(c.says), std::string::npos) << o.Err;
    EXPECT_EQ(o.Err.rfind("droskelm: ", 0), 0u) << o.Err;
    EXPECT_EQ(Lines(o.Err), 1u) << o.Err;
    if (c.file != nullptr) {
      EXPECT_EQ(ReadBytes(dir_ / c.file), kOld);
    }
  }
  EXPECT_TRUE(fs::is_empty(dir_ / "frames"));
  EXPECT_EQ(Strays(dir_, {"scratch", "run.script", "run.demo", "run.trace", "frames"}), std::vector<std::string>{});

  // Standard output on a full device, for the trace and the timedemo line.
  ASSERT_EQ(Record().Code, 0);
  const std::pair<std::vector<std::string>, const char*> full[] = {
      {Play({"--trace", "-"}), "droskelm: standard output: cannot write the trace file (No space left on device)\n"},
      {{"--timedemo", "run.demo", "--data", kData},
       "droskelm: standard output: cannot write the timedemo line (No space left on device)\n"},
  };
  for (const auto& [args, says] : full) {
    const testing::Outcome o = Run(args, ">/dev/full");
    EXPECT_EQ(o.Code, 1) << says;
    EXPECT_EQ(o.Err, says);
  }
  // Standard output a pipe whose reader has gone (| head, | true): the same,
  // where SIGPIPE would have ended the game without a word.
  const std::pair<std::vector<std::string>, const char*> gone[] = {
      {Play({"--trace", "-"}), "droskelm: standard output: cannot write the trace file (Broken pipe)\n"},
      {{"--timedemo", "run.demo", "--data", kData},
       "droskelm: standard output: cannot write the timedemo line (Broken pipe)\n"},
  };
  for (const auto& [args, says] : gone) {
    const testing::Outcome o = RunIntoAPipeNobodyReads(args);
    EXPECT_EQ(o.Code, 1) << says;
    EXPECT_EQ(o.Err, says);
  }
}

// A recording ended by a signal keeps the run up to its last whole frame,
// marked as cut short; the replay follows it there and says so.
TEST_F(Outputs, ASignalCutsTheDemoShortAndThePlaybackSaysSo) {
  // The test's own SIGINT and SIGQUIT must not be ignored, or the game
  // (which keeps ignored signals ignored) would not see them.
  ::signal(SIGINT, SIG_DFL);
  ::signal(SIGQUIT, SIG_DFL);
  WriteFile(dir_ / "long.script", "0 key x\n6 key w\n30 mouse 40\n1000000000 key esc\n");
  for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
    const std::string name = std::to_string(signal);
    const std::string demo = "cut-" + name + ".demo", trace = "cut-" + name + ".trace";
    e2e::Process game({DROSKELM_BINARY, "--headless", "--data", kData, "--script", "long.script", "--seed", "9",
                       "--record", demo, "--trace", trace},
                      e2e::Environment({}, {}), dir_ / "scratch" / "out", dir_ / "scratch" / "err", dir_);
    // Until the game has shown some frames: its trace's temporary file grows.
    ASSERT_TRUE(e2e::WaitFor([&] { return LargestOpenFile(game.Pid(), dir_) > 100'000; }, 60s))
        << ReadBytes(dir_ / "scratch" / "err");
    ::kill(game.Pid(), signal);
    const auto code = game.Wait(60s);
    ASSERT_TRUE(code.has_value()) << "the game did not end at signal " << signal;
    EXPECT_EQ(*code, 128 + signal);
    const std::string err = ReadBytes(dir_ / "scratch" / "err");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(err, m, std::regex("droskelm: ended by SIG[A-Z]+; " + demo +
                                                    " keeps the run up to frame (\\d+), marked as cut short\n")))
        << err;
    const std::string frames = m[1];
    EXPECT_EQ(std::to_string(Lines(ReadBytes(dir_ / trace))), frames);

    const testing::Outcome replay = Run({"--timedemo", demo, "--data", kData, "--trace", "replay.trace"});
    EXPECT_EQ(replay.Code, 0) << replay.Err;
    EXPECT_NE(replay.Out.find("frames=" + frames + " "), std::string::npos) << replay.Out;
    EXPECT_NE(replay.Err.find(demo + ": the recording was cut short by SIG"), std::string::npos) << replay.Err;
    EXPECT_NE(replay.Err.find("after frame " + frames + "; the replay agrees with it up to there"), std::string::npos)
        << replay.Err;
    EXPECT_EQ(ReadBytes(dir_ / "replay.trace"), ReadBytes(dir_ / trace));
  }
  EXPECT_EQ(Strays(dir_, {"scratch", "run.script", "long.script", "replay.trace", "cut-15.demo", "cut-15.trace",
                          "cut-2.demo", "cut-2.trace", "cut-1.demo", "cut-1.trace", "cut-3.demo", "cut-3.trace"}),
            std::vector<std::string>{});
}

// The bit of `signal` in a mask of /proc/PID/status ("ShdPnd:", "SigCgt:").
bool InStatusMask(pid_t pid, const std::string& field, int signal) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field, 0) != 0) continue;
    const unsigned long long mask = std::stoull(line.substr(field.size()), nullptr, 16);
    return ((mask >> (signal - 1)) & 1u) != 0;
  }
  return false;
}

// The state letter of /proc/PID/stat: 'S' for asleep in a call that waits.
char ProcessState(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  const std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const auto close = text.rfind(')');
  return close == std::string::npos || close + 2 >= text.size() ? '?' : text[close + 2];
}

// Whether the process is asleep in a write into a full pipe: by the kernel's
// name for where it waits where that is shown, by its being asleep at all
// elsewhere (a headless run sleeps nowhere else).
bool InPipeWrite(pid_t pid) {
  if (ProcessState(pid) != 'S') return false;
  std::ifstream in("/proc/" + std::to_string(pid) + "/wchan");
  std::string wchan;
  std::getline(in, wchan);
  return wchan.empty() || wchan == "0" || wchan.find("pipe_write") != std::string::npos;
}

// A recording whose trace goes to standard output, into a pipe the test
// holds without reading: once the pipe is full and the game asleep, the game
// is inside that write and cannot leave it. Signals sent then each arrive on
// their own (the next only once the one before was taken, so that the kernel
// cannot merge two of a kind), and the game goes on only when the test lets
// it: by reading the pipe to its end, or by closing it.
TEST_F(Outputs, ARecordingHeldInAWriteKeepsItsDemoThroughSecondSignalsAndALostReader) {
  ::signal(SIGINT, SIG_DFL);
  ::signal(SIGQUIT, SIG_DFL);
  ::signal(SIGHUP, SIG_DFL);
  WriteFile(dir_ / "long.script", "0 key x\n6 key w\n30 mouse 40\n1000000000 key esc\n");
  struct Case {
    std::vector<int> signals;
    bool reader_leaves;  // closes the pipe instead of reading it
    std::string says;    // a pattern of the whole of standard error; (\d+) the frames kept
    int code;
    std::string replay_says;
  };
  const std::string kept = " keeps the run up to frame (\\d+), marked as cut short\n";
  const Case cases[] = {
      {{SIGHUP, SIGHUP}, false, "droskelm: ended by SIGHUP; cut.demo" + kept, 128 + SIGHUP, "SIGHUP"},
      {{SIGINT, SIGINT}, false, "droskelm: ended by SIGINT; cut.demo" + kept, 128 + SIGINT, "SIGINT"},
      {{SIGTERM, SIGHUP, SIGINT}, false, "droskelm: ended by SIGTERM; cut.demo" + kept, 128 + SIGTERM, "SIGTERM"},
      {{}, true, "droskelm: standard output: cannot write the trace file \\(Broken pipe\\); cut.demo" + kept, 1,
       "SIGPIPE"},
  };
  for (const Case& c : cases) {
    const std::string label = c.says.substr(0, 40);
    fs::remove(dir_ / "cut.demo");
    const fs::path pipe = dir_ / "scratch" / "pipe";
    fs::remove(pipe);
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    e2e::Process game({DROSKELM_BINARY, "--headless", "--data", kData, "--script", "long.script", "--seed", "9",
                       "--record", "cut.demo", "--trace", "-"},
                      e2e::Environment({}, {}), pipe, dir_ / "scratch" / "err", dir_);
    const int capacity = ::fcntl(reader, F_GETPIPE_SZ);  // the pipe holds somewhat less: whole pages
    ASSERT_TRUE(e2e::WaitFor(
        [&] {
          int held = 0;
          return ::ioctl(reader, FIONREAD, &held) == 0 && held >= capacity / 2 && InPipeWrite(game.Pid());
        },
        60s))
        << label << ReadBytes(dir_ / "scratch" / "err");
    for (const int signal : c.signals) {
      ASSERT_EQ(::kill(game.Pid(), signal), 0);
      ASSERT_TRUE(e2e::WaitFor([&] { return !InStatusMask(game.Pid(), "ShdPnd:", signal); }, 60s)) << label;
    }
    std::string trace;
    if (c.reader_leaves) {
      ::close(reader);
    } else {
      ::fcntl(reader, F_SETFL, 0);
      char buffer[65536];
      ssize_t n = 0;
      while ((n = ::read(reader, buffer, sizeof buffer)) > 0) trace.append(buffer, static_cast<std::size_t>(n));
      ::close(reader);
    }
    const auto code = game.Wait(60s);
    ASSERT_TRUE(code.has_value()) << label;
    EXPECT_EQ(*code, c.code) << label;
    const std::string err = ReadBytes(dir_ / "scratch" / "err");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(err, m, std::regex(c.says))) << label << ": " << err;
    const std::string frames = m[1];
    if (!c.reader_leaves) {
      EXPECT_EQ(std::to_string(Lines(trace)), frames);
    }
    const testing::Outcome replay = Run({"--timedemo", "cut.demo", "--data", kData});
    EXPECT_EQ(replay.Code, 0) << replay.Err;
    EXPECT_NE(replay.Err.find("cut.demo: the recording was cut short by " + c.replay_says + " after frame " + frames +
                              "; the replay agrees with it up to there"),
              std::string::npos)
        << replay.Err;
  }
  EXPECT_EQ(Strays(dir_, {"scratch", "run.script", "long.script", "cut.demo"}), std::vector<std::string>{});
}

// Past the file size limit, the signal that would end the run without a
// word is caught: the trace's write fails with its reason, the old trace
// stays, and the demo keeps the run up to there.
TEST_F(Outputs, AFileSizeLimitIsAWriteErrorAndTheDemoIsKept) {
  WriteFile(dir_ / "run.trace", kOld);
  const testing::Outcome o = RunLimited(Play({"--record", "run.demo", "--trace", "run.trace"}), 200, false);
  EXPECT_EQ(o.Code, 1) << o.Err;
  std::smatch m;
  ASSERT_TRUE(std::regex_match(o.Err, m,
                               std::regex("droskelm: run.trace: cannot write the trace file \\(File too large\\); "
                                          "run.demo keeps the run up to frame (\\d+), marked as cut short\n")))
      << o.Err;
  EXPECT_EQ(ReadBytes(dir_ / "run.trace"), kOld);
  EXPECT_EQ(Strays(dir_, {"scratch", "run.script", "run.demo", "run.trace"}), std::vector<std::string>{});
  const testing::Outcome replay = Run({"--timedemo", "run.demo", "--data", kData});
  EXPECT_EQ(replay.Code, 0) << replay.Err;
  EXPECT_NE(replay.Err.find("cut short by SIGXFSZ after frame " + std::string(m[1])), std::string::npos) << replay.Err;
}

}  // namespace
}  // namespace dk
