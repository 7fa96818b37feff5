// Helpers of the demo tests: running the game binary, temporary folders,
// reading files whole.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace dk::testing {

namespace fs = std::filesystem;

inline std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A fresh empty folder under the system's temporary folder.
inline fs::path FreshDir(const std::string& name) {
  const fs::path dir = fs::temp_directory_path() / ("droskelm-" + name + "-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

struct Outcome {
  int Code = -1;
  std::string Out, Err;
};

inline std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Runs the game binary with `args` in the folder `cwd`; its output is kept
// in files under `scratch`. `redirects` (shell words such as ">&-") follow
// those of the output files.
inline Outcome RunDroskelm(const std::vector<std::string>& args, const fs::path& cwd, const fs::path& scratch,
                           const std::string& redirects = "") {
  std::string command = "cd " + Quote(cwd.string()) + " && " + Quote(DROSKELM_BINARY);
  for (const auto& a : args) {
    command += ' ';
    command += Quote(a);
  }
  command += " >" + Quote((scratch / "stdout.txt").string()) + " 2>" + Quote((scratch / "stderr.txt").string());
  command += ' ';
  command += redirects;
  const int status = std::system(command.c_str());
  Outcome o;
  o.Code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  o.Out = ReadBytes(scratch / "stdout.txt");
  o.Err = ReadBytes(scratch / "stderr.txt");
  return o;
}
inline Outcome RunDroskelm(const std::vector<std::string>& args, const fs::path& dir) {
  return RunDroskelm(args, dir, dir);
}

}  // namespace dk::testing
