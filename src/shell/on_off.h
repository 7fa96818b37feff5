// The words of an on/off option or setting, the same on the command line, in
// the settings file and in the page's settings: true, false, 1 or 0 only, so
// that a slip ("fullscreen = 2", "yes", "7x") is refused instead of read as
// "on".
#pragma once

#include <string_view>

namespace dk {

inline bool IsOnOffWord(std::string_view word) {
  return word == "true" || word == "false" || word == "1" || word == "0";
}

// Of the four words, the two that mean on.
inline bool IsOnWord(std::string_view word) { return word == "true" || word == "1"; }

}  // namespace dk
