// The first-person view: walls and floor column by column, then the sprites.
//
// One ray per screen column walks a lattice of half cells (every map cell
// split 2 x 2), crossing one lattice line per step. The half cells it passes
// over are the squares of the floor checkerboard, shaded stretch by stretch
// as the ray goes; the first half cell inside a wall ends the ray with one
// textured wall slice.
#pragma once

#include <cstdint>

#include "view/column.h"
#include "world/world.h"

namespace dk {

// Rays may walk at most this many lattice steps.
inline constexpr std::int32_t kMaxRaySteps = 250;

// The walk of one column's ray. Positions are in half-cell units (twice the
// map units), so lattice lines lie on whole numbers.
struct RayState {
  Real RayAngle{};          // PlayerAngle + ColumnOffset, in 0..2pi
  Real CurX{}, CurY{};    // the lattice crossing reached
  Real EyeX{}, EyeY{};    // 2 x the player's position
  Real XPerY{};             // X per unit of Y, signed like StepX
  Real YPerX{};             // Y per unit of X, signed like StepY
  Real StepX{}, StepY{};  // +1 or -1
  Real XLineX{}, XLineY{};  // next crossing of a line of constant X
  Real YLineX{}, YLineY{};  // next crossing of a line of constant Y
  Real PrevX{}, PrevY{};    // the crossing one step before
  bool StepYNegative = false;
  bool StepXPositive = false;
  Real ColumnOffset{};  // the column's angle from the view direction
  Real ShadeX{};        // brightness of faces of constant X
  Real ShadeY{};        // brightness of faces of constant Y
};

// ArcTan(column / 160 - 1): -pi/4 at column 0, 0 at column 160.
Real ColumnOffsetOf(std::int32_t column);
// Brings an angle into 0..2pi by whole turns; exactly 2pi stays.
Real NormaliseRayAngle(Real angle);

// Step directions and slopes from RayAngle.
void SetupRayDirection(RayState& ray);
// The same, given the sine and cosine of RayAngle.
void SetupRayDirection(RayState& ray, Real sin_angle, Real cos_angle);
// The first crossings of a line of constant X and of constant Y from CurX, CurY.
void InitCrossings(RayState& ray);
// The smallest whole number in the closed interval between from and to
// (to = from +- 1).
Real FirstGridLine(Real from, Real to);
// Moves to the nearer of the two candidate crossings.
void AdvanceRay(RayState& ray);

// Sets up the ray of a screen column from the player's pose.
void StartRay(const GameState& state, std::int32_t column, RayState& ray);

// The half cell that holds the midpoint of the last stretch walked.
struct HalfCell {
  std::int32_t X = 0, Y = 0;
};
HalfCell HalfCellOf(const RayState& ray);
// The map cell coordinate of a half-cell coordinate: it wraps modulo 64.
inline std::int32_t MapCoordOfHalf(std::int32_t half) { return (half >> 1) & 63; }

// The face a ray entered a wall through, at the entry point (hit_x, hit_y)
// in map units: which kind of face, and where across it (0..1, growing to
// the right on the screen on every face).
struct WallFace {
  bool ConstantX = false;  // a face of constant X, else of constant Y
  Real U{};
};
WallFace FaceAt(const RayState& ray, Real hit_x, Real hit_y);

// What ends a column: the wall slice to draw, with its DrawColumn arguments.
struct WallSlice {
  bool Hit = false;
  std::int32_t Top = 0, Bottom = 0;
  Real TopExact{}, BottomExact{};
  std::int32_t TexColumn = 0;
  std::int32_t TextureId = 0;
  Real Shade{};
};

// Every view function reads the game's state (the player's pose) and the
// assets (map and textures) and writes only the frame (its sprite list made
// from the state by BuildSpriteList). The shell passes its World for all three; a picture of another
// moment passes a state and a frame of its own.

// Walks the ray of one column: shades its floor squares, writes its ZBuffer
// entry, and returns the wall slice that ends it (not yet drawn).
WallSlice CastColumn(const GameState& state, const Assets& assets, Frame& frame, std::int32_t column,
                     ColumnState& column_state);

// The column loop: floor and walls of all 320 columns, and the ZBuffer.
void DrawWalls(const GameState& state, const Assets& assets, Frame& frame);

// The column loop, then the sprites of the frame's list far to near.
void RenderView(const GameState& state, const Assets& assets, Frame& frame);

}  // namespace dk
