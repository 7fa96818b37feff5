/*
 * Reads characters, lines and numbers from text held in memory, through one position that only
 * moves forward. ReadReal and ReadInteger both cut a token with ReadToken, check its syntax as a
 * whole, and only then convert it and test its range. A failure returns an empty optional, with
 * the reason in *error unless that is null. The characters read up to then stay consumed.
 */
#include "world/text_reader.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace dk {

namespace {
constexpr std::uint8_t kCr = 13;
constexpr std::size_t kMaxNumberChars = 64;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }


// Consumes digits from s at i; returns how many.
std::size_t Digits(const std::string& s, std::size_t& i) {
  const std::size_t start = i;
  while (i < s.size() && IsDigit(s[i])) ++i;
  return i - start;
}
}  // namespace

// A byte 26 inside the text looks the same as its end, so SkipLine and ReadToken stop in front of
// it, while ReadChar steps over it.
std::uint8_t TextReader::Peek() const {
  return pos_ < bytes_.size() ? static_cast<std::uint8_t>(bytes_[pos_]) : kEndOfFile;
}

std::uint8_t TextReader::ReadChar() {
  if (pos_ >= bytes_.size()) return kEndOfFile;
  return static_cast<std::uint8_t>(bytes_[pos_++]);
}

void TextReader::SkipLine() {
  for (;;) {
    const std::uint8_t c = Peek();
    if (c == kEndOfFile) return;
    ++pos_;
    if (c == kCr) {
      // At the end of the text Peek gives 26, so a CR as the last byte needs no bounds test.
      if (Peek() == 10) ++pos_;
      return;
    }
  }
}

// Line ends count as leading blanks, so a number may stand on a later line than the position.
std::optional<std::string> TextReader::ReadToken(std::string* error) {
  while (Peek() <= 32 && Peek() != kEndOfFile) ++pos_;
  std::string token;
  while (Peek() > 32) {
    // Tested before the push: 64 characters pass, and a 65th fails the token.
    if (token.size() == kMaxNumberChars) {
      if (error) *error = "number too long (more than 64 characters)";
      return std::nullopt;
    }
    token.push_back(static_cast<char>(ReadChar()));
  }
  if (token.empty()) {
    if (error) *error = AtEnd() ? "number missing (the file ends)" : "number missing";
    return std::nullopt;
  }
  return token;
}

// Each run of digits needs at least one, so "1.", ".5" and "2e" fail while "-1.5e3" passes. The
// final comparison refuses leftovers, as in "1x".
bool IsRealSyntax(const std::string& s) {
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  if (Digits(s, i) == 0) return false;
  if (i < s.size() && s[i] == '.') {
    ++i;
    if (Digits(s, i) == 0) return false;
  }
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    if (Digits(s, i) == 0) return false;
  }
  return i == s.size();
}

bool IsIntegerSyntax(const std::string& s) {
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  if (Digits(s, i) == 0) return false;
  return i == s.size();
}

std::optional<Real> TextReader::ReadReal(std::string* error) {
  auto token = ReadToken(error);
  if (!token) return std::nullopt;
  if (!IsRealSyntax(*token)) {
    if (error) *error = "malformed number " + QuoteForMessage(*token);
    return std::nullopt;
  }
  // The syntax is checked: the text has a value, maybe beyond the largest real.
  const Real value = ParseReal(*token).value_or(Real{});
  // Good syntax does not bound the size: 1e9999 is well formed yet above the largest 80-bit real.
  if (!IsFinite(value)) {
    if (error) *error = "number out of range " + QuoteForMessage(*token);
    return std::nullopt;
  }
  return value;
}

std::optional<std::int32_t> TextReader::ReadInteger(std::string* error) {
  auto token = ReadToken(error);
  if (!token) return std::nullopt;
  if (!IsIntegerSyntax(*token)) {
    if (error) *error = "malformed whole number " + QuoteForMessage(*token);
    return std::nullopt;
  }
  // strtoll sets errno on overflow but never clears it, so a stale ERANGE would refuse a good
  // number.
  errno = 0;
  const long long value = std::strtoll(token->c_str(), nullptr, 10);
  if (errno == ERANGE || value < -2147483648LL || value > 2147483647LL) {
    if (error) *error = "number out of range " + QuoteForMessage(*token);
    return std::nullopt;
  }
  return static_cast<std::int32_t>(value);
}

}  // namespace dk
