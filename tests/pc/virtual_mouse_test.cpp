/*
 * Drives a VirtualMouse through range, position and relative motion, and reads back whole
 * positions, so that scaling, the carried fraction and clamping each have a case of their own.
 */
#include "platform/pc/virtual_mouse.h"

#include <gtest/gtest.h>

namespace dk {
namespace {

TEST(VirtualMouse, SubUnitMotionIsCarried) {
  VirtualMouse m(0.3);
  m.SetRange(0, 1000);
  m.SetPosition(500);
  for (int i = 0; i < 10; ++i) m.Move(1);  // ten slow pixels, 0.3 each
  EXPECT_EQ(m.X(), 503);
  for (int i = 0; i < 10; ++i) m.Move(-1);
  EXPECT_EQ(m.X(), 500);
  // The carry survives the game's recentring every frame.
  m.Move(2);
  m.SetPosition(500);
  m.Move(2);
  EXPECT_EQ(m.X(), 501);  // 0.6 + 0.6 = 1.2
}

TEST(VirtualMouse, SensitivityScalesWholeMotion) {
  VirtualMouse m(2.5);
  m.SetRange(0, 1000);
  m.SetPosition(500);
  m.Move(10);
  EXPECT_EQ(m.X(), 525);
  m.Move(-4);
  EXPECT_EQ(m.X(), 515);
}

TEST(VirtualMouse, ClampedToTheRangeTheGameSet) {
  VirtualMouse m;
  m.SetRange(1000, 0);  // given either way round
  m.SetPosition(500);
  m.Move(5000);
  EXPECT_EQ(m.X(), 1000);
  m.Move(-100000);
  EXPECT_EQ(m.X(), 0);
  m.SetPosition(2000);
  EXPECT_EQ(m.X(), 1000);
  // Narrowing the range moves the position at once: it stood at 1000 and reads 10 with no Move or
  // SetPosition between.
  m.SetRange(0, 10);
  EXPECT_EQ(m.X(), 10);
}

}  // namespace
}  // namespace dk
