// Reading files whole, and the one error every reader throws.
//
// Nothing here knows the game: the data folder, scripts, demos, the settings
// file and the PNG reader all read through these, and the shell reports any
// LoadError the same way (one line on standard error, exit code 1).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

namespace dk {

// A problem with a file or an argument, found before the game starts. The
// message names the file and the problem; the shell prints it and exits 1.
// Every reader's own error (a script's, a demo's, a tool's) derives from it.
class LoadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The bytes of a whole regular file. Throws LoadError "<path>: <problem>"
// when it is missing (or out of reach: a loop of symbolic links, a closed
// folder, a path too long), a folder, a pipe or device, larger than
// `max_bytes`, or cannot be read; `noun` says what the file is for in the
// messages ("script not found").
std::string ReadRegularFile(const std::filesystem::path& path, const std::string& noun, std::uintmax_t max_bytes);

// No map, texture or picture the game or its tools read comes near this.
inline constexpr std::uintmax_t kMaxDataFileBytes = std::uintmax_t{16} << 20;

// ReadRegularFile with the noun "file", at most kMaxDataFileBytes.
std::string ReadWholeFile(const std::filesystem::path& path);

// True when the bytes contain line feeds but no carriage return at all: a
// file converted to Unix line ends, which the game would read as one line.
bool HasLfOnlyLineEnds(const std::string& bytes);

// True when some line ends in a carriage return alone (an old Mac's line
// ends), which a reader of LF or CR LF lines would take for one long line.
bool HasCrOnlyLineEnds(const std::string& bytes);

// True when `path` is the null device (/dev/null): read, it is an empty file.
bool IsNullDevice(const std::filesystem::path& path);

// Text quoted for an error message: bytes that are not printable ASCII are
// written as \xHH, so binary garbage cannot upset the terminal.
std::string QuoteForMessage(const std::string& text);

// The user's own folders by the XDG base-directory rules, for what the game
// keeps outside its data: the settings file and the screenshots.
//
// The base folder named by an XDG variable's value (XDG_CONFIG_HOME,
// XDG_DATA_HOME) where that is an absolute path; otherwise HOME joined with
// the variable's usual default (".config", ".local/share"). None when
// neither gives a folder: a relative or empty value is ignored, as the rules
// say, and so is an unset or empty HOME.
inline std::optional<std::filesystem::path> XdgBaseDir(const char* value, const char* home,
                                                       const std::filesystem::path& default_under_home) {
  if (value != nullptr && value[0] == '/') return std::filesystem::path(value);
  if (home != nullptr && home[0] != '\0') return std::filesystem::path(home) / default_under_home;
  return std::nullopt;
}

}  // namespace dk
