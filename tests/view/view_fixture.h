// Small worlds for the 3D view's tests: maps drawn as text, textures made
// from a formula, and the comparison of a picture with its golden PNG.
#pragma once

#include "support/golden.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/png.h"
#include "gfx/display.h"
#include "world/map.h"
#include "world/world.h"

namespace dk::test {

inline std::unique_ptr<World> NewWorld() { return std::make_unique<World>(); }

// Rows of the text are map X, characters map Y, as in the map file; cells
// the text does not reach are floor.
inline void SetMap(World& w, const std::vector<std::string>& rows) {
  w.MapGrid.fill(0);
  for (std::size_t x = 0; x < rows.size() && x < 64; ++x) {
    for (std::size_t y = 0; y < rows[x].size() && y < 64; ++y) {
      w.MapGrid[static_cast<std::size_t>(CellIndex(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)))] =
          MapCellValue(static_cast<std::uint8_t>(rows[x][y]));
    }
  }
}

inline void SetCell(World& w, std::int32_t x, std::int32_t y, std::uint8_t value) {
  w.MapGrid[static_cast<std::size_t>(CellIndex(x, y))] = value;
}

// A closed box: the outer ring of the grid is wall, its value cycling 1..9.
inline void BoxMap(World& w) {
  w.MapGrid.fill(0);
  for (std::int32_t i = 0; i < 64; ++i) {
    const auto v = static_cast<std::uint8_t>(1 + (i / 4) % 9);
    SetCell(w, 0, i, v);
    SetCell(w, 63, i, v);
    SetCell(w, i, 0, v);
    SetCell(w, i, 63, v);
  }
}

inline void SetTexture(World& w, std::int32_t slot, std::int32_t size,
                       const std::function<std::uint8_t(std::int32_t u, std::int32_t v)>& texel) {
  auto block = std::make_unique<TextureBlock>();
  block->fill(255);
  for (std::int32_t u = 0; u < size; ++u) {
    for (std::int32_t v = 0; v < size; ++v) (*block)[static_cast<std::size_t>(u * 64 + v)] = texel(u, v);
  }
  w.Textures[static_cast<std::size_t>(slot)] = std::move(block);
  w.TextureSize[static_cast<std::size_t>(slot)] = size;
}

// A texture whose texel is grey level v: a drawn pixel tells the row sampled.
inline void RowCodedTexture(World& w, std::int32_t slot) {
  SetTexture(w, slot, 64, [](std::int32_t, std::int32_t v) { return static_cast<std::uint8_t>(192 + v); });
}

// Textures that show orientation: wall slots 1..9 brighten from left to
// right on a colour ramp of their own, with a white mark near the top left
// (a mirrored face would show the mark on the right); sprite slots 10..17
// are discs with transparent corners and a grey eye on the left, each on a
// ramp of its own (15 and 17 grey), and slot 12 is 32 texels wide.
inline void GalleryTextures(World& w) {
  for (std::int32_t slot = 1; slot <= 9; ++slot) {
    const std::int32_t base = ((slot - 1) % 6) * 32;
    SetTexture(w, slot, 64, [base, slot](std::int32_t u, std::int32_t v) -> std::uint8_t {
      if ((u == 8 && v < 24) || (v == 8 && u < 24)) return 254;
      if (v == 63 || u == 0) return static_cast<std::uint8_t>(base + 4);
      if (slot >= 7 && (u / 8 + v / 8) % 2 == 0) return static_cast<std::uint8_t>(192 + 20 + u / 4);
      return static_cast<std::uint8_t>(base + 8 + u / 3);
    });
  }
  for (std::int32_t slot = 10; slot <= 17; ++slot) {
    const std::int32_t size = slot == 12 ? 32 : 64;
    constexpr std::int32_t kBases[] = {128, 160, 0, 32, 64, 192, 96, 192};  // slots 10..17
    const std::int32_t base = kBases[slot - 10];
    SetTexture(w, slot, size, [base, size](std::int32_t u, std::int32_t v) -> std::uint8_t {
      const std::int32_t c = size / 2;
      const std::int32_t du = u - c;
      const std::int32_t dv = v - c;
      if (du * du + dv * dv > c * c) return 255;
      if ((u - size / 4) * (u - size / 4) + (v - size / 3) * (v - size / 3) < (size / 10) * (size / 10)) return 224;
      return static_cast<std::uint8_t>(base + 12 + (u * 16) / size);
    });
  }
}

// Compares the back buffer with tests/golden/view/<name>.png.
inline void ExpectMatchesGolden(const Frame& frame, const std::string& name) {
  golden::ExpectMatches("view", name, frame.BackBuffer.data());
}

inline std::uint8_t Pixel(const World& w, std::int32_t column, std::int32_t row) {
  return w.BackBuffer[static_cast<std::size_t>(row * kScreenWidth + column)];
}

}  // namespace dk::test
