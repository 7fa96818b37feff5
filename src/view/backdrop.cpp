#include "view/backdrop.h"

#include <cstring>

namespace dk {

std::uint8_t SkyColour(std::int32_t row) { return static_cast<std::uint8_t>((16 * row) / 100); }

std::uint8_t FloorColour(std::int32_t row) { return static_cast<std::uint8_t>(1890 / (229 - row) + 191); }

void DrawBackdrop(Frame& frame) {
  // A dark red sky fading up to the horizon at row 100, and a grey floor that
  // brightens slowly near the horizon and quickly towards the viewer. Every
  // byte is written, so nothing of the last frame survives.
  std::uint8_t* row_start = frame.BackBuffer.data();
  for (std::int32_t row = 0; row < kScreenHeight; ++row) {
    const std::uint8_t colour = row < 100 ? SkyColour(row) : FloorColour(row);
    std::memset(row_start, colour, kScreenWidth);
    row_start += kScreenWidth;
  }
}

}  // namespace dk
