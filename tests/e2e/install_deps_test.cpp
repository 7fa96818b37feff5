// scripts/install-deps on the machines a newcomer may have: as root, as a
// user with sudo, as a user whom sudo refuses, as a user of a machine without
// sudo. The script runs with a PATH of its own, in which id, dpkg-query, sudo
// and apt-get are stand-ins: nothing is installed, and each apt-get call is
// written down instead.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/processes.h"

namespace dk::e2e {
namespace {

const fs::path kScript = fs::path(DROSKELM_TEST_DIR) / ".." / "scripts" / "install-deps";

enum class Who { Root, UserWithSudo, UserRefusedBySudo, UserWithoutSudo };

// Every apt-get waits for another apt's or dpkg's lock instead of failing at once.
const std::string kAptGet = "apt-get -o DPkg::Lock::Timeout=600 ";

class InstallDeps : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("dk-install-deps-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "bin");
    // The real tools the script uses besides the stand-ins.
    for (const char* tool : {"bash", "env", "grep", "sed", "dirname", "mktemp", "rm", "tee", "sleep"}) {
      const auto real = FindProgram(tool);
      ASSERT_TRUE(real.has_value()) << tool;
      fs::create_symlink(*real, dir_ / "bin" / tool);
    }
    Shim("apt-get", "echo \"apt-get $*\" >>\"" + Calls().string() + "\"");
  }
  void TearDown() override { fs::remove_all(dir_); }

  void Shim(const std::string& name, const std::string& body) {
    const fs::path p = dir_ / "bin" / name;
    fs::remove(p);
    std::ofstream(p) << "#!" << (dir_ / "bin" / "bash").string() << "\n" << body << "\n";
    fs::permissions(p, fs::perms::owner_all);
  }

  // Runs the script as `who` on a machine where the packages in `installed`
  // are there (all of them when it holds "*").
  ToolResult Run(Who who, const std::vector<std::string>& args, const std::string& installed = "") {
    Shim("id", who == Who::Root ? "echo 0" : "echo 1000");
    fs::remove(dir_ / "bin" / "sudo");
    if (who == Who::UserWithSudo) Shim("sudo", "[ \"$1\" = -v ] && exit 0; \"$@\"");
    if (who == Who::UserRefusedBySudo) Shim("sudo", "echo \"Sorry, user may not run sudo.\" >&2; exit 1");
    Shim("dpkg-query", installed == "*" ? "echo 'install ok installed'"
                                        : "case \" " + installed + " \" in *\" ${@: -1} \"*) echo 'install ok installed';; esac");
    fs::remove(Calls());
    std::vector<std::string> argv = {(dir_ / "bin" / "bash").string(), kScript.string()};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunTool(argv, {"PATH=" + (dir_ / "bin").string()}, dir_, 60s);
  }

  fs::path Calls() const { return dir_ / "apt-calls.txt"; }
  std::vector<std::string> AptCalls() const {
    std::vector<std::string> lines;
    std::stringstream text(Slurp(Calls()));
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    return lines;
  }

  fs::path dir_;
};

bool Has(const std::string& line, const std::string& package) {
  return (line + " ").find(" " + package + " ") != std::string::npos;
}

TEST_F(InstallDeps, WithoutRootOrSudoSaysWhatToDoInOneLine) {
  struct {
    Who who;
    const char* says;
  } const cases[] = {
      {Who::UserWithoutSudo, "there is no sudo here"},
      {Who::UserRefusedBySudo, "sudo did not let you install packages"},
  };
  for (const auto& c : cases) {
    const ToolResult r = Run(c.who, {"--tests"});
    EXPECT_EQ(r.Code, 1) << c.says;
    const std::size_t at = r.Err.find("scripts/install-deps:");
    ASSERT_NE(at, std::string::npos) << r.Err;
    const std::string err = r.Err.substr(at);  // after sudo's own words
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << r.Err;
    EXPECT_NE(err.find(c.says), std::string::npos) << r.Err;
    EXPECT_NE(err.find("run it as root, e.g. su -c '"), std::string::npos) << r.Err;
    EXPECT_NE(err.find("scripts/install-deps --tests'"), std::string::npos) << r.Err;
    EXPECT_TRUE(AptCalls().empty()) << c.says;
  }
}

// No option installs what building and playing need; --tests adds what the
// tests need, --fuzz clang; root installs itself, a user through sudo.
TEST_F(InstallDeps, EachOptionAddsItsSet) {
  struct {
    Who who;
    std::vector<std::string> args;
    std::vector<std::string> in, out;
  } const cases[] = {
      {Who::Root, {}, {"g++", "cmake", "ninja-build", "libsdl2-dev", "libcli11-dev"}, {"libgtest-dev", "xvfb", "clang"}},
      {Who::UserWithSudo, {}, {"libsdl2-dev"}, {"libgtest-dev", "clang"}},
      {Who::Root, {"--tests"}, {"libsdl2-dev", "libgtest-dev", "libbenchmark-dev", "xvfb", "xdotool"}, {"clang"}},
      {Who::Root, {"--fuzz"}, {"libsdl2-dev", "clang", "libclang-rt-dev"}, {"libgtest-dev"}},
      {Who::Root, {"--tests", "--fuzz"}, {"libsdl2-dev", "libgtest-dev", "clang"}, {}},
  };
  for (const auto& c : cases) {
    const std::string what = c.args.empty() ? "no option" : c.args.front();
    const ToolResult r = Run(c.who, c.args);
    ASSERT_EQ(r.Code, 0) << what << ": " << r.Err;
    const auto calls = AptCalls();
    ASSERT_EQ(calls.size(), 2u) << what;
    EXPECT_EQ(calls[0], kAptGet + "update") << what;
    EXPECT_EQ(calls[1].rfind(kAptGet + "install -y --no-install-recommends ", 0), 0u) << calls[1];
    for (const auto& p : c.in) EXPECT_TRUE(Has(calls[1], p)) << what << " lacks " << p;
    for (const auto& p : c.out) EXPECT_FALSE(Has(calls[1], p)) << what << " has " << p;
  }
}

TEST_F(InstallDeps, OnlyWhatIsMissingAndNothingWhenAllIsThere) {
  ToolResult r = Run(Who::UserWithoutSudo, {}, "*");
  EXPECT_EQ(r.Code, 0) << r.Err;
  EXPECT_TRUE(AptCalls().empty());

  r = Run(Who::Root, {"--update"}, "*");  // --update: apt-get update all the same
  EXPECT_EQ(r.Code, 0) << r.Err;
  EXPECT_EQ(AptCalls(), std::vector<std::string>{kAptGet + "update"});

  r = Run(Who::Root, {}, "build-essential cmake ninja-build g++ libpng-dev zlib1g-dev libcli11-dev help2man");
  EXPECT_EQ(r.Code, 0) << r.Err;
  EXPECT_EQ(AptCalls().back(), kAptGet + "install -y --no-install-recommends libsdl2-dev");
}

// apt-get update does not wait for the lock of the package lists that
// another apt-get update holds: the script tries again until it gets them,
// and gives up at once on any other failure.
TEST_F(InstallDeps, WaitsWhileAnotherAptHoldsThePackageLists) {
  const std::string log = "echo \"apt-get $*\" >>\"" + Calls().string() + "\"\n";
  const std::string once = (dir_ / "locked-once").string();
  Shim("apt-get", log + "[ -e \"" + once + "\" ] && exit 0\n: >\"" + once + "\"\n" +
                      "echo 'E: Could not get lock /var/lib/apt/lists/lock. It is held by process 7 (apt-get)' >&2\n" +
                      "echo 'E: Unable to lock directory /var/lib/apt/lists/' >&2\nexit 100");
  ToolResult r = Run(Who::Root, {"--update"}, "*");
  EXPECT_EQ(r.Code, 0) << r.Err;
  EXPECT_EQ(AptCalls(), (std::vector<std::string>{kAptGet + "update", kAptGet + "update"}));
  EXPECT_NE(r.Err.find("another apt holds the lock of the package lists"), std::string::npos) << r.Err;

  Shim("apt-get", log + "echo 'E: The repository does not have a Release file.' >&2\nexit 100");
  r = Run(Who::Root, {"--update"}, "*");
  EXPECT_NE(r.Code, 0);
  EXPECT_EQ(AptCalls(), std::vector<std::string>{kAptGet + "update"});
}

TEST_F(InstallDeps, UnknownOptionIsRefused) {
  const ToolResult r = Run(Who::Root, {"--tset"});
  EXPECT_EQ(r.Code, 2);
  EXPECT_EQ(r.Err, "scripts/install-deps: unknown option --tset (try --help)\n");
  EXPECT_TRUE(AptCalls().empty());
  const ToolResult help = Run(Who::Root, {"--help"});
  EXPECT_EQ(help.Code, 0);
  EXPECT_NE(help.Out.find("--tests"), std::string::npos) << help.Out;
}

}  // namespace
}  // namespace dk::e2e
