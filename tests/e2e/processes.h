// Child processes for the end-to-end tests: the game, Xvfb, xdotool and the
// grabbing tools, each started by its path and its own arguments (no shell),
// waited for with a deadline, and killed by its pid if it outlives its test.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace dk::e2e {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

inline std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline std::optional<fs::path> FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    if (dir.empty()) continue;
    const fs::path p = fs::path(dir) / name;
    if (::access(p.c_str(), X_OK) == 0) return p;
  }
  return std::nullopt;
}

// The environment of this process with `drop` removed and `add` ("NAME=value") added.
inline std::vector<std::string> Environment(const std::vector<std::string>& drop, const std::vector<std::string>& add) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string var = *e;
    const std::string name = var.substr(0, var.find('='));
    bool dropped = false;
    for (const auto& d : drop) dropped = dropped || d == name;
    for (const auto& a : add) dropped = dropped || a.substr(0, a.find('=')) == name;
    if (!dropped) env.push_back(var);
  }
  env.insert(env.end(), add.begin(), add.end());
  return env;
}

class Process {
 public:
  // Standard input from /dev/null, output and errors into files; every
  // descriptor not marked close-on-exec is inherited (Xvfb's -displayfd).
  Process(const std::vector<std::string>& argv, const std::vector<std::string>& env, const fs::path& out,
          const fs::path& err, const fs::path& cwd = {})
      : name_(argv.at(0)) {
    std::vector<char*> args, envp;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    const int rc = posix_spawnp(&pid_, argv[0].c_str(), &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(rc));
  }
  ~Process() { Kill(); }
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  pid_t Pid() const { return pid_; }
  bool Running() {
    Reap(false);
    return !done_;
  }

  // The exit code (128 + signal for a killed process), or nothing if it is
  // still running after `timeout`.
  std::optional<int> Wait(Clock::duration timeout) {
    const auto until = Clock::now() + timeout;
    while (Reap(false), !done_) {
      if (Clock::now() >= until) return std::nullopt;
      std::this_thread::sleep_for(10ms);
    }
    return Code();
  }

  // SIGTERM, a grace period, then SIGKILL.
  void Stop(Clock::duration grace = 5s) {
    if (Running()) ::kill(pid_, SIGTERM);
    if (!Wait(grace)) Kill();
  }
  void Kill() {
    if (pid_ > 0 && Running()) {
      ::kill(pid_, SIGKILL);
      Reap(true);
    }
  }

 private:
  void Reap(bool block) {
    if (done_ || pid_ <= 0) return;
    int status = 0;
    const pid_t r = ::waitpid(pid_, &status, block ? 0 : WNOHANG);
    if (r == pid_) {
      done_ = true;
      status_ = status;
    }
  }
  int Code() const { return WIFEXITED(status_) ? WEXITSTATUS(status_) : 128 + WTERMSIG(status_); }

  std::string name_;
  pid_t pid_ = -1;
  bool done_ = false;
  int status_ = 0;
};

struct ToolResult {
  int Code = -1;
  std::string Out, Err;
};

// Runs a tool to its end within `timeout` (then kills it and throws).
// Output and errors pass through files in `scratch`; `cwd` is the tool's
// current folder (this process's when empty).
inline ToolResult RunTool(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                          const fs::path& scratch, Clock::duration timeout = 60s, const fs::path& cwd = {}) {
  static int serial = 0;
  const std::string stem = "tool-" + std::to_string(++serial);
  const fs::path out = scratch / (stem + ".out"), err = scratch / (stem + ".err");
  Process p(argv, env, out, err, cwd);
  const auto code = p.Wait(timeout);
  if (!code) {
    p.Kill();
    std::string cmd;
    for (const auto& a : argv) cmd += a + " ";
    throw std::runtime_error("timed out: " + cmd);
  }
  ToolResult r{*code, Slurp(out), Slurp(err)};
  fs::remove(out);
  fs::remove(err);
  return r;
}

// Waits for a condition that another process brings about.
template <class Condition>
bool WaitFor(Condition&& ready, Clock::duration timeout) {
  const auto until = Clock::now() + timeout;
  while (!ready()) {
    if (Clock::now() >= until) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

}  // namespace dk::e2e
