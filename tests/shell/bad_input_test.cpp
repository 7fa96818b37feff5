// Every case of the bad-input corpus under tests/bad/ (see its README.md):
// the game refuses it with exit code 1 and the one expected line on standard
// error, before any window, and does not hang.
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

const fs::path kCorpus = fs::path(DROSKELM_TEST_DIR) / "bad";
const char* const kDefaultScript = "0 key x\n2 key esc\n";
const std::vector<std::string> kDefaultArgs = {"--headless", "--data",       "data",
                                               "--script",   "script.txt", "--max-frames", "100"};
// Far beyond what refusing bad input takes; only there so that a hang fails
// the case instead of the whole suite.
constexpr auto kHangLimit = std::chrono::seconds(20);
// What the child reports when it cannot become the unprivileged user.
constexpr int kNoPrivilegeDrop = 125;
constexpr int kCannotExec = 126;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

std::vector<std::string> CaseNames() {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(kCorpus, ec)) {
    if (entry.is_directory()) names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

struct Outcome {
  bool Hung = false;
  bool Exited = false;
  int ExitCode = -1;
  int Signal = 0;
  std::string Err;
  std::string Out;
};

// Runs the game in `dir` with `args`, without any display in its
// environment; as user "nobody" when `unprivileged`.
Outcome RunGame(const fs::path& dir, const std::vector<std::string>& args, bool unprivileged,
                std::chrono::seconds hang_limit = kHangLimit) {
  std::vector<std::string> env_strings;
  for (char** e = environ; *e; ++e) {
    const std::string var = *e;
    const std::string name = var.substr(0, var.find('='));
    if (name == "DISPLAY" || name == "WAYLAND_DISPLAY" || name == "SDL_VIDEODRIVER" || name == "XDG_CONFIG_HOME") {
      continue;
    }
    env_strings.push_back(var);
  }
  // The player's own window settings stay out of the cases.
  env_strings.push_back("XDG_CONFIG_HOME=" + (dir / "config").string());
  std::vector<char*> envp;
  for (auto& s : env_strings) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<std::string> argv_strings = {DROSKELM_BINARY};
  argv_strings.insert(argv_strings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& s : argv_strings) argv.push_back(s.data());
  argv.push_back(nullptr);
  const fs::path out_file = dir / "stdout.txt";
  const fs::path err_file = dir / "stderr.txt";

  const pid_t pid = fork();
  if (pid == 0) {
    // The child: only async-signal-safe calls from here to exec.
    if (chdir(dir.c_str()) != 0) _exit(kCannotExec);
    const int in = open("/dev/null", O_RDONLY);
    const int out = open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0) _exit(kCannotExec);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    if (unprivileged && geteuid() == 0) {
      const gid_t nogroup = 65534;
      if (setgroups(0, nullptr) != 0 || setgid(nogroup) != 0 || setuid(65534) != 0) _exit(kNoPrivilegeDrop);
    }
    execve(argv[0], argv.data(), envp.data());
    _exit(kCannotExec);
  }
  Outcome outcome;
  if (pid < 0) return outcome;
  const auto give_up = std::chrono::steady_clock::now() + hang_limit;
  int status = 0;
  for (;;) {
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (std::chrono::steady_clock::now() > give_up) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      outcome.Hung = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (!outcome.Hung) {
    outcome.Exited = WIFEXITED(status);
    if (outcome.Exited) outcome.ExitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) outcome.Signal = WTERMSIG(status);
  }
  outcome.Out = ReadFile(out_file);
  outcome.Err = ReadFile(err_file);
  return outcome;
}

// The folders and files a case closes (every permission taken away), each
// given back its permissions when the case ends, failed or not: a user (root
// reads anything) could not otherwise remove a closed folder, nor anything in
// it, and the test run would leave it behind.
class ClosedPaths {
 public:
  ClosedPaths() = default;
  ClosedPaths(const ClosedPaths&) = delete;
  ClosedPaths& operator=(const ClosedPaths&) = delete;
  ~ClosedPaths() { OpenAll(); }

  void Close(const fs::path& path) {
    const fs::perms before = fs::status(path).permissions();
    fs::permissions(path, fs::perms::none);
    closed_.push_back({path, before});
  }
  // Gives back what Close took, the last closed first.
  void OpenAll() {
    for (auto it = closed_.rbegin(); it != closed_.rend(); ++it) {
      std::error_code ec;
      fs::permissions(it->first, it->second, ec);
    }
    closed_.clear();
  }

 private:
  std::vector<std::pair<fs::path, fs::perms>> closed_;
};

class BadInput : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    work_ = fs::temp_directory_path() / ("droskelm-bad-" + std::to_string(getpid()) + "-" + GetParam());
    fs::remove_all(work_);
    fs::create_directories(work_);
    // Readable and searchable by everyone: a case may run the game as "nobody".
    fs::permissions(work_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
    fs::copy(DROSKELM_DATA_DIR, work_ / "data", fs::copy_options::recursive);
  }
  void TearDown() override {
    closed_.OpenAll();
    std::error_code ec;
    fs::remove_all(work_, ec);
  }
  fs::path work_;
  ClosedPaths closed_;
};

TEST_P(BadInput, RefusedWithOneClearLine) {
  const fs::path case_dir = kCorpus / GetParam();
  ASSERT_TRUE(fs::is_regular_file(case_dir / "expect")) << case_dir << " has no expect file";
  std::string expect = ReadFile(case_dir / "expect");
  while (!expect.empty() && (expect.back() == '\n' || expect.back() == '\r')) expect.pop_back();
  ASSERT_EQ(expect.find('\n'), std::string::npos) << "the expected message is one line";

  if (fs::is_directory(case_dir / "data")) {
    fs::copy(case_dir / "data", work_ / "data", fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  }
  if (fs::is_regular_file(case_dir / "script.txt")) {
    fs::copy_file(case_dir / "script.txt", work_ / "script.txt");
  } else {
    std::ofstream(work_ / "script.txt", std::ios::binary) << kDefaultScript;
  }

  std::vector<std::string> args = kDefaultArgs;
  bool unprivileged = false;
  bool window = false;
  std::istringstream setup(fs::is_regular_file(case_dir / "setup") ? ReadFile(case_dir / "setup") : "");
  for (std::string line; std::getline(setup, line);) {
    const auto w = Words(line);
    if (w.empty() || w[0][0] == '#') continue;
    const auto at = [&](std::size_t i) { return work_ / w.at(i); };
    if (w[0] == "remove" && w.size() == 2) {
      fs::remove_all(at(1));
    } else if (w[0] == "mkdir" && w.size() == 2) {
      fs::create_directories(at(1));
    } else if (w[0] == "fifo" && w.size() == 2) {
      ASSERT_EQ(mkfifo(at(1).c_str(), 0644), 0) << std::strerror(errno);
    } else if (w[0] == "symlink" && w.size() == 3) {
      fs::create_symlink(w[1], at(2));
    } else if (w[0] == "sparse" && w.size() == 3) {
      // A file of that many bytes that takes no room on the disk.
      std::ofstream(at(1), std::ios::binary | std::ios::app).close();
      fs::resize_file(at(1), std::stoull(w[2]));
    } else if (w[0] == "unreadable" && w.size() == 2) {
      closed_.Close(at(1));
      unprivileged = true;
    } else if (w[0] == "args") {
      args.assign(w.begin() + 1, w.end());
    } else if (w[0] == "window" && w.size() == 1) {
      window = true;
    } else {
      FAIL() << case_dir / "setup" << ": unknown step \"" << line << "\"";
    }
  }
  // The window platform, with no script and no frame limit: only the data folder.
  if (window) {
#if !defined(DROSKELM_HAVE_SDL)
    GTEST_SKIP() << "built without SDL2: there is no window to start";
#endif
    args = {"--data", "data"};
  }

  const Outcome run = RunGame(work_, args, unprivileged);
  if (unprivileged && run.Exited && (run.ExitCode == kNoPrivilegeDrop || run.ExitCode == kCannotExec)) {
    GTEST_SKIP() << "running as root, where no permission stops a read, and the game cannot be run as user "
                    "\"nobody\" here (setuid refused, or the build folder is closed to that user)";
  }
  ASSERT_FALSE(run.Hung) << "the game did not finish";
  ASSERT_TRUE(run.Exited) << "the game was killed by signal " << run.Signal << "; standard error:\n" << run.Err;
  EXPECT_EQ(run.ExitCode, 1) << "standard error:\n" << run.Err;
  EXPECT_EQ(run.Err, "droskelm: " + expect + "\n");
  EXPECT_EQ(run.Out, "");
}

INSTANTIATE_TEST_SUITE_P(Corpus, BadInput, ::testing::ValuesIn(CaseNames()),
                         [](const ::testing::TestParamInfo<std::string>& param) {
                           std::string name = param.param;
                           for (char& c : name) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

// A script that stops giving input before the game has ended: the player
// stands still until the monsters have taken all his health, and the end
// sequence then waits for an Esc that never comes. The run must end there,
// saying why, instead of showing the ending for ever.
TEST(ScriptRunsOut, InTheEndSequenceTheRunEndsWithAMessage) {
  const fs::path work = fs::temp_directory_path() / ("droskelm-ending-" + std::to_string(getpid()));
  fs::remove_all(work);
  fs::create_directories(work);
  std::ofstream(work / "script.txt", std::ios::binary) << "0 key x\n";
  // With this seed the monsters are quick; any seed ends the same way, later.
  const Outcome run =
      RunGame(work, {"--headless", "--data", DROSKELM_DATA_DIR, "--seed", "40", "--script", "script.txt"}, false,
              std::chrono::seconds(120));
  fs::remove_all(work);
  ASSERT_FALSE(run.Hung) << "the end sequence went on for ever";
  ASSERT_TRUE(run.Exited) << "killed by signal " << run.Signal << "; standard error:\n" << run.Err;
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_EQ(run.Err.rfind("droskelm: the input script ran out while the game waits for a key (after frame ", 0), 0u)
      << run.Err;
  EXPECT_EQ(std::count(run.Err.begin(), run.Err.end(), '\n'), 1) << run.Err;
}

// A closed folder with a file in it, as the case "unreadable data/Textures"
// leaves it, is opened again when the case is done, to its old permissions:
// then the work folder goes, whoever runs the tests.
TEST(ClosedPaths, AreOpenedAgainSoTheWorkFolderCanGo) {
  const fs::path work = fs::temp_directory_path() / ("droskelm-closed-" + std::to_string(getpid()));
  fs::remove_all(work);
  fs::create_directories(work / "data" / "Textures");
  std::ofstream(work / "data" / "Textures" / "tex1.dat") << "1\n";
  const fs::perms before = fs::status(work / "data" / "Textures").permissions();
  {
    ClosedPaths closed;
    closed.Close(work / "data" / "Textures");
    EXPECT_EQ(fs::status(work / "data" / "Textures").permissions(), fs::perms::none);
    if (geteuid() != 0) {
      std::error_code ec;
      fs::remove_all(work, ec);
      EXPECT_TRUE(ec) << "a user removed a closed folder";
    }
  }
  EXPECT_EQ(fs::status(work / "data" / "Textures").permissions(), before);
  std::error_code ec;
  fs::remove_all(work, ec);
  EXPECT_FALSE(ec) << ec.message();
  EXPECT_FALSE(fs::exists(work));
}

TEST(BadInputCorpus, IsFound) {
  // A wrong corpus path would leave the suite above empty and silently green.
  EXPECT_FALSE(CaseNames().empty()) << kCorpus;
}

}  // namespace
