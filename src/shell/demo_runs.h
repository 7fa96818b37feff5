// The shell's side of demos, for the desktop's entry point and the page's: a
// demo belongs to the data files it was recorded on (their checksums go into
// the recording, and a replay on other files is refused up front), and a
// recorded run writes its demo however it ends.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/demo/demo_format.h"
#include "platform/demo/demo_player.h"
#include "platform/demo/demo_recorder.h"
#include "platform/platform.h"
#include "shell/game.h"
#include "shell/pass_timer.h"
#include "world/data_files.h"
#include "world/world.h"

namespace dk {

// The checksums of the data files, in the order the game reads them.
std::vector<std::uint64_t> DemoDataSums(const DataDir& data);

// The demo must be replayed on the data it was recorded on: throws DemoError,
// naming `file` and the files that differ, when the checksums of the files in
// `data` are not those in the demo. The message ends with `remedy`: the
// command line's way of giving other data unless the caller has another.
inline constexpr const char* kDataFolderRemedy = "give the folder it was recorded on with --data";
void CheckDemoDataFolder(const Demo& demo, const std::filesystem::path& file, const DataDir& data,
                         const std::string& remedy = kDataFolderRemedy);

// A run being recorded: a DemoRecorder over `platform`, the world's checksum
// written down every kDemoSyncInterval frames. The game talks to Game().
class RecordedRun {
 public:
  RecordedRun(const World& world, Platform& platform, const Session& session, std::vector<std::uint64_t> sums,
              DemoFileOutput& file);
  Platform& Game() { return recorder_; }
  // The run is ended from outside at the call the game is making, by
  // `end_signal` or (0) by the loss of the display: the demo is cut there.
  void CutHere(int end_signal);
  // Writes the demo: whole, or cut short at CutHere. For a demo cut short,
  // says in words what it keeps; else returns nothing.
  std::string Write();

 private:
  const World& world_;
  DemoRecorder recorder_;
  DemoFileOutput& file_;
  std::optional<Demo> cut_;
};

// RunGame, then `finish` however the run ends: normally, with a PlatformQuit
// (a script run out, the page starting another run), which is passed on, or
// by a signal, which then leaves with finish's words on what was kept.
// `finish` writes the run's outputs. Returns RunGame's exit code.
int RunGameThenFinish(World& world, Platform& game, Session& session, const std::function<std::string()>& finish);

// A replay's checks: `player` compares the world's checksum with the
// recording's. For a timing replay, `passes` hears every phase marker of the
// session, and the checks, the replay's work rather than the game's, are
// taken out of its pass times.
void WatchReplay(DemoPlayer& player, const World& world, Session& session, PassTimer* passes);

}  // namespace dk
