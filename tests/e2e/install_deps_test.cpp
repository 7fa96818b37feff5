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
    // A package's version, where a test gives one (versions_), else its status.
    Shim("dpkg-query", "case \"$*\" in *Version}*) " + versions_ + "\n exit 0;; esac\n" +
                           (installed == "*" ? "echo 'install ok installed'"
                                             : "case \" " + installed + " \" in *\" ${@: -1} \"*) echo 'install ok installed';; esac"));
    fs::remove(Calls());
    std::vector<std::string> argv = {(dir_ / "bin" / "bash").string(), kScript.string()};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> env = {"PATH=" + (dir_ / "bin").string()};
    env.insert(env.end(), env_.begin(), env_.end());
    return RunTool(argv, env, dir_, 60s);
  }

  fs::path Calls() const { return dir_ / "apt-calls.txt"; }
  std::vector<std::string> AptCalls() const {
    std::vector<std::string> lines;
    std::stringstream text(Slurp(Calls()));
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    return lines;
  }

  fs::path dir_;
  std::string versions_;          // the dpkg-query stand-in's answer to a question of version
  std::vector<std::string> env_;  // more of the script's environment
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

// --web on a machine whose nodejs is another build than the apt sources'
// (here 20 from elsewhere, where the sources offer Debian's 18): Debian's
// nodejs and its libnode are downloaded and unpacked beside the tree, what
// libnode needs and is missing is installed, and the machine's node is left
// alone. Once there, it is not fetched again; once the machine's nodejs is the
// sources' own, the unpacked one goes.
TEST_F(InstallDeps, WebFetchesDebiansNodeWhereTheMachinesIsAnother) {
  const std::string debian = "18.20.4+dfsg-1~deb12u3";
  const fs::path node_dir = dir_ / "debian-node";
  const fs::path zlib_dir = dir_ / "zlib";
  fs::create_directories(zlib_dir);
  std::ofstream(zlib_dir / ".debian-version") << "1:1.2.13.dfsg-1\n";  // the page's zlib is there already
  env_ = {"DROSKELM_DEBIAN_NODE_DIR=" + node_dir.string(), "DROSKELM_WEB_ZLIB_DIR=" + zlib_dir.string()};
  for (const char* tool : {"awk", "head", "cat", "mkdir", "mv"}) {
    const auto real = FindProgram(tool);
    ASSERT_TRUE(real.has_value()) << tool;
    fs::create_symlink(*real, dir_ / "bin" / tool);
  }
  Shim("dpkg", "echo amd64");
  Shim("apt-cache", "case \"$1\" in\n"
                    "madison) echo ' nodejs | " + debian + " | http://deb.debian.org/debian-security bookworm-security'\n"
                    "         echo ' nodejs | 18.20.4+dfsg-1~deb12u2 | http://deb.debian.org/debian bookworm' ;;\n"
                    "show) echo 'Depends: libc6 (>= 2.34), libnode108 (= " + debian + ")' ;;\n"
                    "depends) printf 'libnode108\\n  Depends: libuv1\\n  Depends: node-undici\\n  Depends: <nodejs-abi>\\n' ;;\n"
                    "esac");
  Shim("apt-get", "echo \"apt-get $*\" >>\"" + Calls().string() + "\"\n"
                  "[ \"${@: -3:1}\" = download ] && : >nodejs.deb && : >libnode108.deb\nexit 0");
  Shim("dpkg-deb", "mkdir -p \"$3/usr/bin\" && : >\"$3/usr/bin/from-${2##*/}\"");
  const std::string installed =
      "build-essential cmake ninja-build g++ libsdl2-dev libpng-dev zlib1g-dev libcli11-dev help2man emscripten "
      "chromium nodejs dpkg-dev npm libuv1";
  const std::string zlib_version = "zlib1g-dev:*) echo 1:1.2.13.dfsg-1 ;; ";

  versions_ = "case \"${@: -1}\" in " + zlib_version + "nodejs) echo 20.20.2-1nodesource1+repack1 ;; esac";
  ToolResult r = Run(Who::Root, {"--web"}, installed);
  ASSERT_EQ(r.Code, 0) << r.Err;
  EXPECT_EQ(AptCalls(), (std::vector<std::string>{
                            kAptGet + "install -y --no-install-recommends node-undici",
                            "apt-get -o APT::Sandbox::User=0 download nodejs=" + debian + " libnode108=" + debian}));
  EXPECT_EQ(Slurp(node_dir / ".debian-version"), debian + "\n");
  EXPECT_TRUE(fs::exists(node_dir / "usr" / "bin" / "from-nodejs.deb"));
  EXPECT_TRUE(fs::exists(node_dir / "usr" / "bin" / "from-libnode108.deb"));

  r = Run(Who::Root, {"--web"}, installed + " node-undici");
  ASSERT_EQ(r.Code, 0) << r.Err;
  EXPECT_TRUE(AptCalls().empty()) << "fetched again";

  versions_ = "case \"${@: -1}\" in " + zlib_version + "nodejs) echo " + debian + " ;; esac";
  r = Run(Who::Root, {"--web"}, installed + " node-undici");
  ASSERT_EQ(r.Code, 0) << r.Err;
  EXPECT_TRUE(AptCalls().empty());
  EXPECT_FALSE(fs::exists(node_dir)) << "the machine's node is Debian's now";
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
