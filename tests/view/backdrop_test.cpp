/*
 * Checks the picture DrawBackdrop leaves in the back buffer: sky in rows 0 to 99, floor from row
 * 100 down, one colour across each row. The second test ties the drawn rows to SkyColour and
 * FloorColour, so the ranges the last test checks on those functions hold for the picture too.
 */
#include "view/backdrop.h"

#include <gtest/gtest.h>

#include "view_fixture.h"

namespace dk {
namespace {

using test::Pixel;

TEST(Backdrop, RowsHaveTheirGradientColours) {
  struct Case {
    std::int32_t row;
    std::uint8_t colour;
  };
  const Case cases[] = {{0, 0},     {6, 0},     {7, 1},     {99, 15},   {100, 205}, {120, 208},
                        {150, 214}, {180, 229}, {190, 239}, {198, 251}, {199, 254}};
  auto w = test::NewWorld();
  DrawBackdrop(*w);
  for (const Case& c : cases) {
    for (std::int32_t column : {0, 160, 319}) {
      EXPECT_EQ(Pixel(*w, column, c.row), c.colour) << "row " << c.row << " column " << column;
    }
  }
}

TEST(Backdrop, OverwritesEveryByteWithOneColourPerRow) {
  auto w = test::NewWorld();
  // Sky colours end at 31 and floor colours start at 192, so a byte still at 77 was not painted.
  w->BackBuffer.fill(77);  // no backdrop colour
  DrawBackdrop(*w);
  for (std::int32_t row = 0; row < kScreenHeight; ++row) {
    const std::uint8_t first = Pixel(*w, 0, row);
    EXPECT_NE(first, 77) << "row " << row;
    EXPECT_EQ(first, row < 100 ? SkyColour(row) : FloorColour(row));
    for (std::int32_t column = 1; column < kScreenWidth; ++column) {
      ASSERT_EQ(Pixel(*w, column, row), first) << "row " << row << " column " << column;
    }
  }
}

TEST(Backdrop, SkyIsRedAndFloorGreyBelowWhite) {
  for (std::int32_t row = 0; row < 100; ++row) EXPECT_LE(SkyColour(row), 31) << row;
  for (std::int32_t row = 100; row < 200; ++row) {
    EXPECT_GE(FloorColour(row), 192) << row;
    EXPECT_LT(FloorColour(row), 255) << row;
    // Row 100 has no floor row above it to compare with.
    if (row > 100) {
      EXPECT_GE(FloorColour(row), FloorColour(row - 1)) << row;
    }
  }
}

}  // namespace
}  // namespace dk
