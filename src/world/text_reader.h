// Sequential reading of a DOS text file, the way the game's run-time read it.
//
// Lines end with CR LF; a CR alone also ends a line, an LF alone does not.
// Characters come exactly as they stand, line ends included. Reading past the
// end gives Ctrl-Z (26) for ever, and a line skip or a number stops at it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/files.h"
#include "base/real.h"

namespace dk {

inline constexpr std::uint8_t kEndOfFile = 26;

class TextReader {
 public:
  explicit TextReader(std::string bytes) : bytes_(std::move(bytes)) {}

  // The next character, or 26 past the end.
  std::uint8_t ReadChar();
  // Skips the rest of the current line and its line end; stops at a 26.
  void SkipLine();
  // A real number: leading characters 0..32 (but not 26) are skipped, then the
  // run of characters above 32 (at most 64) must read as an optional sign,
  // digits, an optional fraction after a point and an optional exponent.
  // On a malformed or missing number, returns nothing and says why in *error.
  std::optional<Real> ReadReal(std::string* error);
  // A whole number: an optional sign and digits, within 32 bits.
  std::optional<std::int32_t> ReadInteger(std::string* error);

  std::size_t Position() const { return pos_; }
  bool AtEnd() const { return pos_ >= bytes_.size(); }

 private:
  std::uint8_t Peek() const;
  std::optional<std::string> ReadToken(std::string* error);

  std::string bytes_;
  std::size_t pos_ = 0;
};

// The syntax checks on their own, for a token already cut out.
bool IsRealSyntax(const std::string& token);
bool IsIntegerSyntax(const std::string& token);

}  // namespace dk
