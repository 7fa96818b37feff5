// A 64-bit checksum as the messages and the page show it: sixteen lower-case
// hex digits, leading zeros kept.
#pragma once

#include <cstdint>
#include <string>

namespace dk {

inline std::string Hex(std::uint64_t v) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string s(16, '0');
  for (int i = 15; i >= 0; --i, v >>= 4) s[static_cast<std::size_t>(i)] = kDigits[v & 15];
  return s;
}

}  // namespace dk
