// A fixed table with the game's 1-based indices. Monster attacks are staggered
// by index and the sprite order follows table order, so the indices are part
// of the rules and the code reads them as the rules do: for (i = 1; i <= N; ++i).
#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>

namespace dk {

template <typename T, std::size_t N>
class Table {
 public:
  static constexpr std::int32_t kSize = static_cast<std::int32_t>(N);

  T& operator[](std::int32_t i) {
    assert(i >= 1 && i <= kSize);
    return items_[static_cast<std::size_t>(i - 1)];
  }
  const T& operator[](std::int32_t i) const {
    assert(i >= 1 && i <= kSize);
    return items_[static_cast<std::size_t>(i - 1)];
  }
  static constexpr std::int32_t size() { return kSize; }

  auto begin() { return items_.begin(); }
  auto end() { return items_.end(); }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  std::array<T, N> items_{};
};

}  // namespace dk
