// Where the game's data files are: the data folder and its DOS-style names.
//
// The game names its files DOS-style: relative, backslash-separated, in mixed
// case ("Textures\tex1.dat"). Each part is matched case-insensitively against
// the folder, so a data folder written on any system works here.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "base/files.h"

namespace dk {

inline constexpr const char* kMapFileName = "Map.Txt";

class DataDir {
 public:
  explicit DataDir(std::filesystem::path root) : root_(std::move(root)) {}
  const std::filesystem::path& Root() const { return root_; }
  // The path of a game file name: each backslash-separated part matched
  // case-insensitively (an exact match first). A part that matches nothing is
  // kept as written, so the caller's error names the file it looked for.
  std::filesystem::path Resolve(const std::string& game_name) const;

 private:
  std::filesystem::path root_;
};

// The folder to read from: the one given; otherwise the current folder if it
// holds a map file; otherwise the data folder that comes with the game.
// Throws LoadError when the given folder is not a folder.
DataDir FindDataDir(const std::optional<std::filesystem::path>& given);

// The folder shipped with the game, whichever of the install and the source
// tree is found first.
std::filesystem::path ShippedDataDir();

}  // namespace dk
