// The program's spine: start-up, the frame loop of twelve phases, the end
// sequence and shut-down.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "world/data_files.h"
#include "world/world.h"

namespace dk {

// Which screen is up; the trace and the demo tools read it.
enum class Screen { StartUp, Title, Play, Ending, Credits, ShutDown };
const char* ScreenName(Screen screen);

// Hears the marker at the start of every phase of the frame (Checkpoint).
// An observer only watches: it changes nothing the game reads and makes no
// platform call, so the order of a session's observers changes nothing.
class PhaseObserver {
 public:
  virtual ~PhaseObserver() = default;
  virtual void AtPhase(std::string_view phase) = 0;
};

struct Session {
  DataDir Data{"."};
  std::uint64_t Seed = 0;
  Screen Current = Screen::StartUp;
  // Told of every Checkpoint, in this order; the game itself adds none. One
  // that ends before the session takes itself off with StopObserving.
  std::vector<PhaseObserver*> Observers;
};

// Adds `observer` at the end of the session's list, once.
void Observe(Session& session, PhaseObserver& observer);
void StopObserving(Session& session, PhaseObserver& observer);

// The phase that deals damage and may cover the finished view with the hurt flash.
inline constexpr std::string_view kDamagePhase = "Damage dealing";

// Marks the start of a phase of the frame. It changes nothing.
void Checkpoint(Session& session, std::string_view phase);

void ResetView(World& world);
void ResetPlayerStats(World& world);

// Start-up up to the first frame: seeding, buffers, data files (which may
// throw LoadError, always before the display leaves text mode), graphics
// mode, the title screen, and the world's population.
void StartUp(World& world, Platform& platform, Session& session);
// One pass of the twelve phases; true when the loop ends after it.
bool RunFrame(World& world, Platform& platform, Session& session);
// GameOver, the end sequence, the credits, text mode and the releases.
void EndAndShutDown(World& world, Platform& platform, Session& session);

// The whole run. Returns the exit code: 0 after a normal run, or the code
// of a PlatformQuit (window closed, frame limit, demo ended). LoadError
// escapes to the caller, which reports it.
int RunGame(World& world, Platform& platform, Session& session);

}  // namespace dk
