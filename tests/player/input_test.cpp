/*
 * Drives the player controls through the headless platform and checks what they do to the World:
 * buttons and queued characters arm a movement, a step then moves and slides the player, and the
 * mouse offset turns the view. The fixture gives each test a fresh World and a centred mouse;
 * tests set the input, call MoveStep, HandleInput or MouseTurn, and read the World back. Expected
 * positions repeat the same Real operations in the same order, one step at a time, because they
 * are compared for exact equality.
 */
#include "player/input.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/headless/headless_platform.h"
#include "world/map.h"
#include "support/real_approx.h"

namespace dk {
namespace {

// Indices into the map grid, not positions: a player at x = 10.75 stands in cell 10, and a wall at
// {11, 10} begins at x = 11.
struct Cell {
  std::int32_t X, Y;
};

class InputTest : public ::testing::Test {
 protected:
  // 500 is the mouse position at which MouseTurn adds nothing, so no turn is pending when a test
  // begins.
  void SetUp() override {
    w = std::make_unique<World>();
    SetMouseRange(platform);
    platform.SetMousePosition(500, 0);
  }
  // Only adds walls: cells set by an earlier call in the same test stay walls.
  void Walls(const std::vector<Cell>& cells) {
    for (const Cell& c : cells) w->MapGrid[static_cast<std::size_t>(CellIndex(c.X, c.Y))] = 1;
  }
  // Leaves MoveHeading and MoveFrames alone, so a test that places the player again must reset
  // those itself.
  void Place(Real x, Real y, Real angle) {
    w->PlayerX = x;
    w->PlayerY = y;
    w->PlayerAngle = angle;
  }

  std::unique_ptr<World> w;
  HeadlessPlatform platform;
};

// ---- Movement and sliding ------------------------------------------------

enum class Ends { Full, NewXOldY, OldXNewY, Stays };

struct StepCase {
  const char* Name;
  std::vector<Cell> Walls;
  Real X, Y, Angle;
  Ends Expect;
};

class MoveStepTest : public InputTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(MoveStepTest, EndsWhereTheRulesSay) {
  const StepCase& c = GetParam();
  Walls(c.Walls);
  Place(c.X, c.Y, c.Angle);
  // With a heading of 0 the step goes straight along the case's Angle.
  w->MoveHeading = 0_r;
  w->MoveFrames = 3;
  const Real nx = c.X + Cos(c.Angle) * 0.07_r;
  const Real ny = c.Y + Sin(c.Angle) * 0.07_r;
  MoveStep(*w);
  EXPECT_EQ(w->MoveFrames, 2) << "a step uses up a frame whatever happens";
  // A slide keeps one new coordinate and puts the other back. In OnlyYPartFree the full step leads
  // to about (10.811, 10.535); x has passed 10.8, into the margin of the wall at (11, 10), so the
  // player ends at (10.75, 10.535).
  Real ex = nx, ey = ny;
  switch (c.Expect) {
    case Ends::Full: break;
    case Ends::NewXOldY: ey = c.Y; break;
    case Ends::OldXNewY: ex = c.X; break;
    case Ends::Stays: ex = c.X, ey = c.Y; break;
  }
  EXPECT_EQ(w->PlayerX, ex);
  EXPECT_EQ(w->PlayerY, ey);
}

// Cell (10, 10) is the player's; the margin of a wall reaches 0.2 into it.
// An angle of -pi/6 steps about (+0.061, -0.035); 2 pi / 3 about (-0.035, +0.061).
INSTANTIATE_TEST_SUITE_P(
    Movement, MoveStepTest,
    ::testing::Values(
        StepCase{"OpenFloor", {}, 10.5_r, 10.5_r, 0.3_r, Ends::Full},
        StepCase{"OnlyYPartFree", {{11, 10}}, 10.75_r, 10.5_r, kPi / 6_r, Ends::OldXNewY},
        StepCase{"OnlyXPartFree", {{10, 11}}, 10.5_r, 10.75_r, kPi / 3_r, Ends::NewXOldY},
        // Into the margin of the wall at (11, 9) across the corner of the cell:
        // both parts are free and the larger component is kept.
        StepCase{"BothFreeLargerX", {{11, 9}}, 10.98_r, 10.22_r, -kPi / 6_r, Ends::NewXOldY},
        StepCase{"BothFreeLargerY", {{9, 11}}, 10.22_r, 10.98_r, 2_r * kPi / 3_r, Ends::OldXNewY},
        StepCase{"BothSlidesFail", {{11, 10}, {10, 9}}, 10.75_r, 10.22_r, -kPi / 6_r, Ends::Stays},
        StepCase{"IntoAWallCell", {{11, 10}}, 10.79_r, 10.5_r, 0_r, Ends::Stays},
        // Steps that start in a margin are never undone, inward or outward.
        StepCase{"FromTheMarginFurtherIn", {{11, 10}}, 10.85_r, 10.5_r, 0_r, Ends::Full},
        StepCase{"FromTheMarginOut", {{11, 10}}, 10.85_r, 10.5_r, kPi, Ends::Full},
        StepCase{"FromInsideAWall", {{11, 10}}, 11.5_r, 10.5_r, kPi / 4_r, Ends::Full}),
    [](const auto& param_info) { return std::string(param_info.param.Name); });

TEST_F(InputTest, TieTriesOnlyTheYPart) {
  // A step at -pi/4 from a point whose X and Y lie in the same binade has
  // exactly equal components; check that premise first.
  const Real x = 10.98_r, y = 10.22_r, angle = -kPi / 4_r;
  const Real nx = x + Cos(angle) * 0.07_r, ny = y + Sin(angle) * 0.07_r;
  // If the two parts differed even in the last bit, the larger one would be chosen and the tie
  // would go untested.
  ASSERT_EQ(Abs(nx - x), Abs(ny - y));

  // Both parts free: the Y part is taken.
  Walls({{11, 9}});
  // The full step ends near (11.03, 10.17), in cell (11, 10) and within 0.2 of the wall at (11,
  // 9), so it is blocked. Each part alone is free: (11.03, 10.22) is just outside that margin, and
  // (10.98, 10.17) is still in cell (10, 10), which has only open floor below it.
  Place(x, y, angle);
  w->MoveFrames = 1;
  MoveStep(*w);
  EXPECT_EQ(w->PlayerX, x);
  EXPECT_EQ(w->PlayerY, ny);

  // Only the X part free: it is never tried, the player stays.
  Walls({{10, 9}});
  // The wall at (11, 9) still stands, so the full step stays blocked. The new one at (10, 9) now
  // blocks the Y part too, as 10.17 is within its margin, while the start at 10.22 is not.
  Place(x, y, angle);
  w->MoveFrames = 1;
  // Shows that the player stays because of the tie rule and not because the X part is blocked as
  // well.
  ASSERT_FALSE(IsBlocked(*w, nx, y));
  MoveStep(*w);
  EXPECT_EQ(w->PlayerX, x);
  EXPECT_EQ(w->PlayerY, y);
  EXPECT_EQ(w->MoveFrames, 0);
}

TEST_F(InputTest, HeadingIsRelativeToTheView) {
  const struct {
    char Key;
    Real Heading;
  } cases[] = {{'W', 0_r}, {'S', kPi}, {'D', kHalfPi}, {'A', -kHalfPi}};
  for (const auto& c : cases) {
    Place(30.5_r, 30.5_r, 1.25_r);
    // The previous letter left 4 frames of its movement; they are dropped so that each letter
    // starts from rest.
    w->MoveFrames = 0;
    platform.Keys().PushChar(static_cast<std::uint8_t>(c.Key));
    EXPECT_FALSE(HandleInput(*w, platform, platform));
    const Real h = 1.25_r + c.Heading;
    EXPECT_EQ(w->PlayerX, 30.5_r + Cos(h) * 0.07_r) << c.Key;
    EXPECT_EQ(w->PlayerY, 30.5_r + Sin(h) * 0.07_r) << c.Key;
  }
}

TEST_F(InputTest, MoveCommandTakesFiveStepsAlongTheTurningView) {
  Place(30.5_r, 30.5_r, 0_r);
  platform.Keys().PushChar('w');
  // The expected position is summed step by step, since a closed formula could round differently
  // from five separate additions.
  Real x = w->PlayerX, y = w->PlayerY;
  for (int frame = 1; frame <= 5; ++frame) {
    w->PlayerAngle = 0.1_r * Real(frame);  // each step takes the angle of its own frame
    HandleInput(*w, platform, platform);
    x = x + Cos(0.1_r * Real(frame)) * 0.07_r;
    y = y + Sin(0.1_r * Real(frame)) * 0.07_r;
    EXPECT_EQ(w->PlayerX, x) << "frame " << frame;
    EXPECT_EQ(w->PlayerY, y) << "frame " << frame;
    EXPECT_EQ(w->MoveFrames, 5 - frame);
  }
  // The sixth call finds no frames left and no key waiting, so the player must not move.
  HandleInput(*w, platform, platform);
  EXPECT_EQ(w->PlayerX, x);
  EXPECT_EQ(w->PlayerY, y);
}

// ---- Commands --------------------------------------------------------------

struct CommandCase {
  const char* Name;
  // A bit mask: 1 is left, 2 right, 4 middle.
  std::int32_t Buttons;
  std::vector<std::uint8_t> Keys;  // waiting in the buffer
  bool Moves;                      // a movement was armed (and one step taken)
  // Compared only when Moves is true.
  Real Heading;
  // Compared directly with MapVisible, which works because the map starts hidden.
  bool MapToggled;
  // One call reads at most one character, so {'x', 'w'} leaves 1.
  std::size_t KeysLeft;
};

class CommandTest : public InputTest, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(CommandTest, AppliesTheCommands) {
  const CommandCase& c = GetParam();
  Place(30.5_r, 30.5_r, 0.5_r);
  // Finding 1.0 afterwards shows that no command wrote the heading.
  w->MoveHeading = 1.0_r;  // a value no command gives
  platform.SetButtons(c.Buttons);
  for (std::uint8_t k : c.Keys) platform.Keys().PushChar(k);
  EXPECT_FALSE(HandleInput(*w, platform, platform));
  EXPECT_EQ(w->MapVisible, c.MapToggled);
  EXPECT_EQ(platform.Keys().Size(), c.KeysLeft);
  if (c.Moves) {
    EXPECT_EQ(w->MoveHeading, c.Heading);
    // A command arms 5 frames and the same call uses up the first.
    EXPECT_EQ(w->MoveFrames, 4);
    EXPECT_EQ(w->PlayerX, 30.5_r + Cos(0.5_r + c.Heading) * 0.07_r);
  } else {
    EXPECT_EQ(w->MoveHeading, 1.0_r);
    EXPECT_EQ(w->MoveFrames, 0);
    EXPECT_EQ(w->PlayerX, 30.5_r);
    EXPECT_EQ(w->PlayerY, 30.5_r);
  }
}

// The rows fix two rules. A button moves the player only when it is held alone: masks 3, 5 and 7
// arm nothing. A movement key overrides the heading of a held button.
INSTANTIATE_TEST_SUITE_P(
    Commands, CommandTest,
    ::testing::Values(
        CommandCase{"Nothing", 0, {}, false, 0_r, false, 0},
        CommandCase{"LeftButton", 1, {}, true, 0_r, false, 0},
        CommandCase{"RightButton", 2, {}, true, kPi, false, 0},
        CommandCase{"BothButtonsCastOnly", 3, {}, false, 0_r, false, 0},
        CommandCase{"Middle", 4, {}, false, 0_r, false, 0},
        CommandCase{"LeftAndMiddle", 5, {}, false, 0_r, false, 0},
        CommandCase{"AllThree", 7, {}, false, 0_r, false, 0},
        CommandCase{"KeyW", 0, {'W'}, true, 0_r, false, 0},
        CommandCase{"KeyLowerS", 0, {'s'}, true, kPi, false, 0},
        CommandCase{"KeyLowerD", 0, {'d'}, true, kHalfPi, false, 0},
        CommandCase{"KeyA", 0, {'A'}, true, -kHalfPi, false, 0},
        CommandCase{"KeyWinsOverButton", 1, {'S'}, true, kPi, false, 0},
        CommandCase{"SpaceCastsOnly", 0, {' '}, false, 0_r, false, 0},
        CommandCase{"TabShowsTheMap", 0, {9}, false, 0_r, true, 0},
        CommandCase{"OtherLetter", 0, {'q'}, false, 0_r, false, 0},
        CommandCase{"Enter", 0, {13}, false, 0_r, false, 0},
        CommandCase{"OneCharacterAFrame", 0, {'x', 'w'}, false, 0_r, false, 1},
        // A key without a character: the 0 now, its scan code next frame.
        CommandCase{"ExtendedKeyFirstHalf", 0, {0, 83}, false, 0_r, false, 1},
        // The scan code of Delete is 83, the code of "S".
        CommandCase{"ScanCodeIsAnOrdinaryCharacter", 0, {83}, true, kPi, false, 0}),
    [](const auto& param_info) { return std::string(param_info.param.Name); });

TEST_F(InputTest, TabTogglesTheMapBothWays) {
  platform.Keys().PushChar(9);
  platform.Keys().PushChar(9);
  // Both Tabs are already queued, but each call takes only one, so the map shows after the first
  // call and hides after the second.
  HandleInput(*w, platform, platform);
  EXPECT_TRUE(w->MapVisible);
  HandleInput(*w, platform, platform);
  EXPECT_FALSE(w->MapVisible);
}

// Fixes the order inside HandleInput: buttons first, then one character, then the step. The
// starting values 2 and pi differ from what the left button sets, so 5 and 0 prove that it was
// applied before Esc returned true. The 'd' stays in the queue.
TEST_F(InputTest, EscEndsTheCallBeforeTheStep) {
  Place(30.5_r, 30.5_r, 0_r);
  w->MoveFrames = 2;
  w->MoveHeading = kPi;
  platform.SetButtons(1);
  platform.Keys().PushChar(27);
  platform.Keys().PushChar('d');
  EXPECT_TRUE(HandleInput(*w, platform, platform));
  EXPECT_EQ(w->MoveFrames, 5);  // the button still armed the movement
  EXPECT_EQ(w->MoveHeading, 0_r);
  EXPECT_EQ(w->PlayerX, 30.5_r);
  EXPECT_EQ(w->PlayerY, 30.5_r);
  EXPECT_EQ(platform.Keys().Size(), 1u);
}

// While the button is held, each call arms 5 frames again and uses one, so 4 remain on release.
// That makes 10 + 4 = 14 steps; the last six calls do nothing.
TEST_F(InputTest, HeldButtonKeepsMovingAndFourMoreFramesAfter) {
  Place(30.5_r, 30.5_r, 0_r);
  platform.SetButtons(1);
  for (int i = 0; i < 10; ++i) HandleInput(*w, platform, platform);
  EXPECT_EQ(w->MoveFrames, 4);
  platform.SetButtons(0);
  for (int i = 0; i < 10; ++i) HandleInput(*w, platform, platform);
  EXPECT_EQ(w->MoveFrames, 0);
  Real x = 30.5_r;
  for (int i = 0; i < 14; ++i) x = x + Cos(Real{0}) * 0.07_r;
  EXPECT_EQ(w->PlayerX, x);
}

// ---- Turning ---------------------------------------------------------------

TEST_F(InputTest, MouseTurnsByItsOffsetAndIsRecentred) {
  const struct {
    Real Start;
    std::int32_t MouseX;
  } cases[] = {{1.0_r, 500}, {1.0_r, 1000}, {3.0_r, 0}, {3.0_r, 501}, {2.0_r, 123}};
  for (const auto& c : cases) {
    w->PlayerAngle = c.Start;
    platform.SetMousePosition(c.MouseX, 0);
    MouseTurn(*w, platform);
    // The starts are chosen so that no result leaves 0 to 2 pi and no wrapping takes part. For
    // example, 3.0 with the mouse at 0 turns by -500 / 2500 of a revolution, about -1.257, giving
    // about 1.743.
    EXPECT_EQ(w->PlayerAngle, c.Start + static_cast<Real>(c.MouseX - 500) / 2500_r * kTwoPi) << c.MouseX;
    // Without the return to 500 the same offset would be added again on the next call.
    EXPECT_EQ(platform.ReadMouseX(), 500);
  }
  // The far end of the range turns by a fifth of a revolution, 0.4 pi.
  w->PlayerAngle = 1.0_r;
  platform.SetMousePosition(1000, 0);
  MouseTurn(*w, platform);
  // A tolerance is needed here because adding and then subtracting 1.0 rounds, and the expected
  // value is computed in double.
  EXPECT_NEAR(AsDouble(w->PlayerAngle - 1.0_r), 0.4 * M_PI, 1e-15);
}

TEST_F(InputTest, MouseRangeIsZeroToThousand) {
  platform.SetMousePosition(500, 0);
  platform.MoveMouse(5000);
  EXPECT_EQ(platform.ReadMouseX(), 1000);
  platform.MoveMouse(-5000);
  EXPECT_EQ(platform.ReadMouseX(), 0);
}

// Two steps of pi may round differently from one of 2 pi, so the expected value is built the same
// way. The loops can run more than once: 20.0 passes 13.717 and 7.434 before it ends at about
// 1.150, and -7.0 needs two rounds to reach about 5.566.
TEST_F(InputTest, AngleIsBroughtIntoZeroToTwoPiByHalfTurns) {
  const struct {
    Real Start;
    std::int32_t MouseX;
  } cases[] = {{0.1_r, 0}, {0_r, 499}, {6.2_r, 1000}, {kTwoPi, 501}, {-7.0_r, 500}, {20.0_r, 500}};
  for (const auto& c : cases) {
    w->PlayerAngle = c.Start;
    platform.SetMousePosition(c.MouseX, 0);
    MouseTurn(*w, platform);
    Real expected = c.Start + static_cast<Real>(c.MouseX - 500) / 2500_r * kTwoPi;
    while (expected < 0_r) {
      expected = expected + kPi;
      expected = expected + kPi;
    }
    while (expected > kTwoPi) {
      expected = expected - kPi;
      expected = expected - kPi;
    }
    EXPECT_EQ(w->PlayerAngle, expected) << c.Start << " " << c.MouseX;
    EXPECT_GE(w->PlayerAngle, 0_r);
    EXPECT_LE(w->PlayerAngle, kTwoPi);
  }
}

// Both ends of the range are kept as they are, though they face the same way: the comparisons are
// strict.
TEST_F(InputTest, ExactlyTwoPiIsNotReduced) {
  w->PlayerAngle = kTwoPi;
  platform.SetMousePosition(500, 0);
  MouseTurn(*w, platform);
  EXPECT_EQ(w->PlayerAngle, kTwoPi);
  w->PlayerAngle = 0_r;
  // Needs no new mouse position, because the call before left the mouse at 500.
  MouseTurn(*w, platform);
  EXPECT_EQ(w->PlayerAngle, 0_r);
}

}  // namespace
}  // namespace dk
