// Input scripts for the headless platform: one event a line.
//
//   <F> key <name>      one character: a number 0..255 (its code: "key 0"
//                       then "key 72" is the up arrow), esc | tab | space |
//                       enter | backspace, or a printable character (a digit
//                       character is written with text: "text 7")
//   <F> text <chars>    several characters, the rest of the line as it stands
//   <F> mouse <dx>      move the mouse horizontally by dx
//   <F> buttons <mask>  the buttons held from then on (1 left, 2 right, 4 middle)
//
// An event at frame F takes effect once F frames have been shown. '#'
// starts a comment; blank lines are ignored.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "base/files.h"

namespace dk {

struct ScriptEvent {
  enum class Type { Key, Mouse, Buttons };
  std::int64_t Frame = 0;
  Type Kind = Type::Key;
  std::uint8_t Char = 0;     // Key
  std::int32_t Value = 0;    // Mouse dx or Buttons mask
};

// A script that cannot be read: "name:line: problem".
class ScriptError : public LoadError {
 public:
  using LoadError::LoadError;
};

// Scripts larger than this (a million lines and more) are refused unread.
inline constexpr std::uintmax_t kMaxScriptBytes = std::uintmax_t{16} << 20;

// Parses script text; `name` is used in messages ("name:line: problem").
// The events come out in file order; frames must not go backwards.
std::vector<ScriptEvent> ParseScript(const std::string& text, const std::string& name);
// Throws LoadError for a file that cannot be read, ScriptError for its text.
std::vector<ScriptEvent> LoadScript(const std::filesystem::path& path);

}  // namespace dk
