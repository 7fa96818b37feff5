#include "shell/outputs.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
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

// A dumped frame's name: frame-NNNNNN.png.
bool IsFrameName(const std::string& name) {
  if (name.size() != 16 || name.rfind("frame-", 0) != 0 || name.compare(12, 4, ".png") != 0) return false;
  return name.substr(6, 6).find_first_not_of("0123456789") == std::string::npos;
}

// The dumped frames go into a folder, each under a name of its own; none of
// them may land on an input or another output: neither a frame's name taken
// by an output, nor a frame already there that leads to a file of the run.
void CheckFramesFolder(const RunOptions& options) {
  const fs::path& dir = *options.DumpFrames;
  if (dir.empty()) throw OutputError("cannot make the frames folder: its name is empty");
  for (const auto* out : {&options.Record, &options.Trace}) {
    if (!*out || **out == kStandardOutputName) continue;
    const fs::path place = OutputPlace(**out);
    std::error_code ec;
    if (IsFrameName(Utf8OfPath(place.filename())) && fs::equivalent(place.parent_path().empty() ? "." : place.parent_path(), dir, ec)) {
      throw OutputError((*out)->string() + ": cannot write the " + (out == &options.Record ? "demo" : "trace") +
                        " file: --dump-frames writes its pictures there");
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
  struct Output {
    const std::optional<fs::path>& Path;
    const char* Noun;
    bool StandardOutputAllowed;
  };
  const Output outputs[] = {{options.Record, "demo file", false}, {options.Trace, "trace file", true}};
  for (const Output& out : outputs) {
    if (!out.Path || (out.StandardOutputAllowed && *out.Path == kStandardOutputName)) continue;
    CheckOutputTarget(*out.Path, out.Noun);
  }
  if (options.Record && options.Trace && *options.Trace != kStandardOutputName &&
      SamePlace(*options.Record, *options.Trace)) {
    throw OutputError(options.Record->string() + ": --record and --trace name the same file");
  }
  if (options.DumpFrames) CheckFramesFolder(options);
  std::vector<std::pair<fs::path, std::string>> files;
  if (options.Record) files.emplace_back(*options.Record, "demo file");
  if (options.Trace && *options.Trace != kStandardOutputName) files.emplace_back(*options.Trace, "trace file");
  if (options.Trace && *options.Trace == kStandardOutputName) CheckStandardOutput("trace file", files);
  if (options.TimeDemo) CheckStandardOutput("timedemo line", files);
}

}  // namespace dk
