// The shell's side of demos, for the desktop's entry point and the page's: a
// demo belongs to the data files it was recorded on (their checksums go into
// the recording, and a replay on other files is refused up front), and a
// recorded run writes its demo however it ends.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/demo/demo_format.h"
#include "platform/demo/demo_player.h"
#include "platform/platform.h"
#include "shell/game.h"
#include "shell/pass_timer.h"
#include "world/data_files.h"
#include "world/world.h"

namespace dk {

// The checksums of the data files, in the order the game reads them.
std::vector<std::uint64_t> DemoDataSums(const DataDir& data);

// CheckDemoData for the files in `data`: throws DemoError, naming `file` and
// the files that differ, when the demo was recorded on other data. The
// message ends with `remedy`: the command line's way of giving other data
// unless the caller has another.
inline constexpr const char* kDataFolderRemedy = "give the folder it was recorded on with --data";
void CheckDemoDataFolder(const Demo& demo, const std::filesystem::path& file, const DataDir& data,
                         const std::string& remedy = kDataFolderRemedy);

// RunGame with a DemoRecorder over `platform`, the world's checksum written
// down every kDemoSyncInterval frames; the demo goes to `file` when the run
// ends, also when it ends with a PlatformQuit (a script run out, the page
// starting another run), which is passed on. Returns RunGame's exit code.
int RunGameRecorded(World& world, Platform& platform, Session& session, std::vector<std::uint64_t> sums,
                    DemoFileOutput& file);

// A replay's checks: `player` compares the world's checksum with the
// recording's. For a timing replay, `passes` hears every phase marker of the
// session, and the checks, the replay's work rather than the game's, are
// taken out of its pass times.
void WatchReplay(DemoPlayer& player, const World& world, Session& session, PassTimer* passes);

}  // namespace dk
