// The user's own folders by the XDG base-directory rules, for what the game
// keeps outside its data: the settings file and the screenshots.
#pragma once

#include <filesystem>
#include <optional>

namespace dk {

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
