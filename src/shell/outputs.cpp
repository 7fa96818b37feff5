#include "shell/outputs.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "base/os.h"
#include "base/output_file.h"
#include "world/textures.h"

namespace dk {

namespace fs = std::filesystem;

namespace {

// The files this run reads, with what each is for.
std::vector<ProtectedFile> RunInputs(const RunOptions& options, const DataDir& data) {
  std::vector<ProtectedFile> inputs;
  inputs.push_back({data.Resolve(kMapFileName), "the map file"});
  for (std::size_t slot = 1; slot < kTextureFileNames.size(); ++slot) {
    inputs.push_back({data.Resolve(kTextureFileNames[slot]), "a texture file"});
  }
  if (options.Script) inputs.push_back({*options.Script, "the input script"});
  if (options.PlayDemo) inputs.push_back({*options.PlayDemo, "the demo played"});
  if (options.TimeDemo) inputs.push_back({*options.TimeDemo, "the demo played"});
  if (options.Config) inputs.push_back({*options.Config, "the settings file"});
  if (const auto own = DefaultSettingsFile()) inputs.push_back({*own, "the settings file"});
  return inputs;
}

// The names the game looks up in any case: the map and the textures folder
// in the data folder, each texture in that folder.
std::vector<ProtectedName> DataNames(const DataDir& data) {
  std::vector<ProtectedName> names;
  names.push_back({data.Root(), kMapFileName, "the map file"});
  const std::string first = kTextureFileNames[1];
  const std::string folder = first.substr(0, first.find('\\'));
  names.push_back({data.Root(), folder, "the textures folder"});
  for (std::size_t slot = 1; slot < kTextureFileNames.size(); ++slot) {
    const fs::path texture = data.Resolve(kTextureFileNames[slot]);
    const std::string name = kTextureFileNames[slot];
    names.push_back({texture.parent_path(), name.substr(name.rfind('\\') + 1), "a texture file"});
  }
  return names;
}

// An output file the run asks for, by the option that names it.
struct NamedOutput {
  const std::optional<fs::path>& Path;
  const char* Noun;
  const char* Option;
  bool StandardOutputAllowed;
};

// A dumped frame's name: frame-NNNNNN.png.
bool IsFrameName(const std::string& name) {
  if (name.size() != 16 || name.rfind("frame-", 0) != 0 || name.compare(12, 4, ".png") != 0) return false;
  return name.substr(6, 6).find_first_not_of("0123456789") == std::string::npos;
}

// The dumped frames go into a folder, each under a name of its own; none of
// them may land on an input or another output: neither a frame's name taken
// by an output, nor a frame already there that leads to a file of the run.
void CheckFramesFolder(const RunOptions& options, const std::vector<NamedOutput>& outputs) {
  const fs::path& dir = *options.DumpFrames;
  if (dir.empty()) throw OutputError("cannot make the frames folder: its name is empty");
  for (const NamedOutput& out : outputs) {
    if (!out.Path || *out.Path == kStandardOutputName) continue;
    const fs::path place = OutputPlace(*out.Path);
    std::error_code ec;
    if (IsFrameName(Utf8OfPath(place.filename())) && fs::equivalent(place.parent_path().empty() ? "." : place.parent_path(), dir, ec)) {
      throw OutputError(out.Path->string() + ": cannot write the " + out.Noun + ": --dump-frames writes its pictures there");
    }
  }
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    if (IsFrameName(Utf8OfPath(entry.path().filename()))) CheckOutputTarget(entry.path(), "picture");
  }
}

}  // namespace

void CheckOutputs(const RunOptions& options, const DataDir& data) {
  ProtectInputs(RunInputs(options, data), DataNames(data));
  const std::vector<NamedOutput> outputs = {{options.Record, "demo file", "--record", false},
                                            {options.Trace, "trace file", "--trace", true},
                                            {options.PresentLog, "present log", "DROSKELM_PRESENT_LOG", false}};
  std::vector<std::pair<fs::path, std::string>> files;
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    const NamedOutput& out = outputs[i];
    if (!out.Path || (out.StandardOutputAllowed && *out.Path == kStandardOutputName)) continue;
    CheckOutputTarget(*out.Path, out.Noun);
    for (std::size_t j = 0; j < i; ++j) {
      const NamedOutput& before = outputs[j];
      if (before.Path && *before.Path != kStandardOutputName && SamePlace(*before.Path, *out.Path)) {
        throw OutputError(before.Path->string() + ": " + before.Option + " and " + out.Option + " name the same file");
      }
    }
    files.emplace_back(*out.Path, out.Noun);
  }
  if (options.DumpFrames) CheckFramesFolder(options, outputs);
  if (options.Trace && *options.Trace == kStandardOutputName) CheckStandardOutput("trace file", files);
  if (options.TimeDemo) CheckStandardOutput("timedemo line", files);
}

}  // namespace dk
