// The command line.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/sdl/sdl_platform.h"

namespace dk {

struct RunOptions {
  std::optional<std::filesystem::path> Data;
  std::optional<std::uint64_t> Seed;

  bool Headless = false;
  std::optional<std::filesystem::path> Script;
  std::int64_t MaxFrames = 0;
  std::optional<std::filesystem::path> DumpFrames;
  std::optional<std::filesystem::path> Trace;

  std::optional<std::filesystem::path> Record;
  std::optional<std::filesystem::path> PlayDemo;
  std::optional<std::filesystem::path> TimeDemo;

  SdlOptions Sdl;
};

enum class ParseOutcome { Run, ExitOk, ExitError };

// Parses argv. On --help or --version prints and returns ExitOk; on a bad
// argument prints one line on standard error and returns ExitError.
ParseOutcome ParseCommandLine(int argc, char** argv, RunOptions* options);

// The text of --help (also the source of the man page).
std::string HelpText();

}  // namespace dk
