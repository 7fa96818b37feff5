#include "shell/game.h"

#include <algorithm>

#include "actors/fireballs.h"
#include "actors/flow_field.h"
#include "actors/monsters.h"
#include "actors/pickups.h"
#include "actors/steering.h"
#include "gfx/display.h"
#include "gfx/hud.h"
#include "player/input.h"
#include "shell/screens.h"
#include "view/backdrop.h"
#include "view/overhead_map.h"
#include "view/render_view.h"
#include "view/sprite_list.h"
#include "world/map.h"
#include "world/textures.h"

namespace dk {

const char* ScreenName(Screen screen) {
  switch (screen) {
    case Screen::StartUp: return "startup";
    case Screen::Title: return "title";
    case Screen::Play: return "play";
    case Screen::Ending: return "ending";
    case Screen::Credits: return "credits";
    case Screen::ShutDown: return "shutdown";
  }
  return "?";
}

void Observe(Session& session, PhaseObserver& observer) {
  auto& list = session.Observers;
  if (std::find(list.begin(), list.end(), &observer) == list.end()) list.push_back(&observer);
}

void StopObserving(Session& session, PhaseObserver& observer) {
  std::erase(session.Observers, &observer);
}

void Checkpoint(Session& session, std::string_view phase) {
  for (PhaseObserver* observer : session.Observers) observer->AtPhase(phase);
}

void ResetView(World& world) {
  world.PlayerAngle = kPi;
  world.MapVisible = false;
}

void ResetPlayerStats(World& world) {
  world.Health = 100;
  world.Ammo = 5;
}

void StartUp(World& world, Platform& platform, Session& session) {
  session.Current = Screen::StartUp;
  SeedRandom(world.Rng, session.Seed);
  world.HurtPhase = 0;
  ResetFlowFieldOrigin(world);
  // The back buffer and the map grid live in the World for the whole run;
  // the flow-field queues are taken here, in the game's order.
  AllocPathQueues(world);
  ResetFps(world, platform);
  ResetPlayerStats(world);
  LoadMap(world, session.Data);
  LoadTextures(world, session.Data);
  SetGraphicsMode(platform);
  SetPalette(platform);
  session.Current = Screen::Title;
  ShowTitleScreen(world, platform);
  ResetView(world);
  SpawnMonsters(world);
  SpawnItems(world);
  SpawnBottles(world);
  SetMouseRange(platform);
  ClearFireballs(world);
  world.GameOver = false;
  world.LastCastTick = -1;
  session.Current = Screen::Play;
  Checkpoint(session, "Before");
}

// The phase labels are the game's own names for the parts of its frame,
// spelling included ("Backbuf", "Monsterz"); tests and tools see them through
// the session's phase observers. What each runs:
//   Fireballs       fireballs fly, hit and blast
//   Sprites         the list of monsters, items, bottles and fireballs to draw
//   Backbuf         the backdrop's two gradients over the whole back buffer
//   Rendering       the walls by ray casting, then the sprites far to near
//   Damage dealing  the monsters' attacks, then the hurt flash
//   Mapping         the overhead map, when it is shown
//   Hud & FPS       the frame-rate sample and the heads-up display
//   Flipping        the back buffer to the screen: this frame's picture
//   Monsterz        burning, then steering of the monsters; the frame's wait
//   Mouse works     turning with the mouse
//   Item respawn    picking up items and bottles
//   Escape          buttons and keys: move, cast, map, Esc
bool RunFrame(World& world, Platform& platform, Session& session) {
  // The world's parts as the view sees them: it reads the state and the
  // assets and draws into the frame.
  const GameState& state = world;
  const Assets& assets = world;
  Frame& frame = world;
  Checkpoint(session, "Fireballs");
  UpdateFireballs(world);
  Checkpoint(session, "Sprites");
  BuildSpriteList(state, frame);
  Checkpoint(session, "Backbuf");
  DrawBackdrop(frame);
  Checkpoint(session, "Rendering");
  RenderView(state, assets, frame);
  Checkpoint(session, kDamagePhase);
  MonsterAttacks(world, platform);
  DrawHurtFlash(state, frame);
  Checkpoint(session, "Mapping");
  if (world.MapVisible) DrawOverheadMap(state, assets, frame);
  Checkpoint(session, "Hud & FPS");
  UpdateFps(world, platform);
  DrawHud(state, frame);
  Checkpoint(session, "Flipping");
  FlipBackBuffer(frame, platform);
  Checkpoint(session, "Monsterz");
  BurnMonsters(world);
  SteerMonsters(world);
  platform.DelayMs(kPassDelayMs);
  Checkpoint(session, "Mouse works");
  MouseTurn(world, platform);
  Checkpoint(session, "Item respawn");
  CollectItems(world);
  CollectBottles(world);
  Checkpoint(session, "Escape");
  const bool quit = HandleInput(world, platform, platform);
  return quit || world.Health == 0 || world.BottlesLeft == 0;
}

namespace {
void ReleaseAll(World& world) {
  FreeTextures(world);
  FreePathQueues(world);
}
}  // namespace

void EndAndShutDown(World& world, Platform& platform, Session& session) {
  Checkpoint(session, "End titles");
  world.GameOver = true;
  session.Current = Screen::Ending;
  RunEnding(world, platform);
  session.Current = Screen::Credits;
  ShowCredits(world, platform);
  session.Current = Screen::ShutDown;
  SetTextMode(platform);
  ReleaseAll(world);
}

int RunGame(World& world, Platform& platform, Session& session) {
  try {
    StartUp(world, platform, session);
    while (!RunFrame(world, platform, session)) {
    }
    EndAndShutDown(world, platform, session);
    return 0;
  } catch (const PlatformQuit& quit) {
    // The run ends here, through the same shut-down: the display goes back
    // to text mode and the buffers are released.
    session.Current = Screen::ShutDown;
    try {
      SetTextMode(platform);
    } catch (const PlatformQuit&) {
    }
    ReleaseAll(world);
    if (quit.ExitCode() != 0 || !quit.Message().empty()) throw;
    return 0;
  } catch (...) {
    ReleaseAll(world);
    throw;
  }
}

}  // namespace dk
