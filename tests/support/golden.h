// Golden pictures: a 320 x 200 frame compared, palette index by palette
// index, with an indexed PNG checked in under tests/golden/<folder>/. Run the
// tests with DROSKELM_UPDATE_GOLDEN=1 to rewrite the pictures, then look at
// every changed one before committing it (docs/GOLDEN.md). On a mismatch the
// picture drawn is left as <name>.actual.png in the working folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "gfx/display.h"
#include "base/png.h"
#include "world/world.h"

namespace dk::golden {

inline std::filesystem::path GoldenPath(const std::string& folder, const std::string& name) {
  return std::filesystem::path(DROSKELM_TEST_DIR) / "golden" / folder / (name + ".png");
}

inline bool Updating() {
  const char* v = std::getenv("DROSKELM_UPDATE_GOLDEN");
  return v != nullptr && std::string_view(v) == "1";
}

inline void ExpectMatches(const std::string& folder, const std::string& name, const std::uint8_t* pixels) {
  const auto path = GoldenPath(folder, name);
  if (Updating()) {
    std::filesystem::create_directories(path.parent_path());
    WriteIndexedPng(path, pixels, kScreenWidth, kScreenHeight, BuildPalette());
    return;
  }
  ASSERT_TRUE(std::filesystem::exists(path))
      << path << " is missing; make it with DROSKELM_UPDATE_GOLDEN=1 (see docs/GOLDEN.md) and look at it";
  int width = 0;
  int height = 0;
  const std::vector<std::uint8_t> golden = ReadIndexedPng(path, &width, &height);
  ASSERT_EQ(width, kScreenWidth);
  ASSERT_EQ(height, kScreenHeight);
  std::int32_t differing = 0;
  std::int32_t first = -1;
  for (std::int32_t i = 0; i < kScreenBytes; ++i) {
    if (golden[static_cast<std::size_t>(i)] != pixels[i]) {
      if (first < 0) first = i;
      ++differing;
    }
  }
  if (differing != 0) {
    const std::filesystem::path actual = name + ".actual.png";
    WriteIndexedPng(actual, pixels, kScreenWidth, kScreenHeight, BuildPalette());
    ADD_FAILURE() << name << ": " << differing << " pixels differ from " << path << ", the first at column "
                  << first % kScreenWidth << " row " << first / kScreenWidth << " (golden "
                  << int{golden[static_cast<std::size_t>(first)]} << ", drawn " << int{pixels[first]}
                  << "); the picture drawn is " << std::filesystem::absolute(actual);
  }
}

}  // namespace dk::golden
