// The game's 320 x 200 picture scaled into a block of 32-bit window pixels,
// nearest neighbour: each window pixel shows the game pixel under its centre.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace dk {

// A run of block rows, [Top, Top + Count).
struct BlockRows {
  int Top = 0, Count = 0;
  bool operator==(const BlockRows&) const = default;
};

class PictureScaler {
 public:
  // Writes the w x h block whose first pixel is at `out`, its rows `pitch`
  // bytes apart, from the 320 x 200 `picture` coloured through `lut`. Given
  // `shown`, the picture the block already shows through the same `lut`, it
  // writes only the rows of the game rows that differ from it.
  void Scale(const std::uint8_t* picture, const std::array<std::uint32_t, 256>& lut, std::uint8_t* out,
             std::ptrdiff_t pitch, int w, int h, const std::uint8_t* shown = nullptr);
  // The rows the last Scale wrote, top to bottom, in runs (none when the
  // picture was the one shown).
  const std::vector<BlockRows>& Written() const { return written_; }

 private:
  using WidenFn = void (*)(const std::uint8_t*, const std::array<std::uint32_t, 256>&, const std::uint16_t*,
                           std::uint32_t*);
  std::vector<std::uint16_t> spans_;  // window columns per game column, for a width of width_
  int width_ = 0;
  WidenFn widen_ = nullptr;         // widens a game row to width_
  std::vector<std::uint32_t> row_;  // the game row being shown, widened, and a few pixels' slack
  std::vector<BlockRows> written_;
};

}  // namespace dk
