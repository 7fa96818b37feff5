// Where the game's files are, and reading them whole.
//
// The game names its files DOS-style: relative, backslash-separated, in mixed
// case ("Textures\tex1.dat"). Each part is matched case-insensitively against
// the folder, so a data folder written on any system works here.
#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

namespace dk {

// A problem with a file or an argument, found before the game starts. The
// message names the file and the problem; the shell prints it and exits 1.
class LoadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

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

// The bytes of a whole regular file. Throws LoadError "<path>: <problem>"
// when it is missing, a folder, a pipe or device, or cannot be read; `noun`
// says what the file is for in the messages ("script not found").
std::string ReadRegularFile(const std::filesystem::path& path, const std::string& noun);

// A game data file: ReadRegularFile with the noun "file".
std::string ReadWholeFile(const std::filesystem::path& path);

// True when the bytes contain line feeds but no carriage return at all: a
// file converted to Unix line ends, which the game would read as one line.
bool HasLfOnlyLineEnds(const std::string& bytes);

}  // namespace dk
