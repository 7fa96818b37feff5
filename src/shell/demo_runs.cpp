#include "shell/demo_runs.h"

#include <string>
#include <string_view>

#include "platform/demo/demo_recorder.h"
#include "shell/world_checksum.h"
#include "world/data_checksum.h"

namespace dk {

std::vector<std::uint64_t> DemoDataSums(const DataDir& data) {
  std::vector<std::uint64_t> values;
  for (const auto& s : DataFileSums(data)) values.push_back(s.Sum);
  return values;
}

void CheckDemoDataFolder(const Demo& demo, const std::filesystem::path& file, const DataDir& data,
                         const std::string& remedy) {
  std::vector<std::uint64_t> sums;
  std::vector<std::string> names;
  for (const auto& s : DataFileSums(data)) {
    sums.push_back(s.Sum);
    names.push_back(s.Name);
  }
  CheckDemoData(demo, file.string(), data.Root().string(), sums, names, remedy);
}

int RunGameRecorded(World& world, Platform& platform, Session& session, std::vector<std::uint64_t> sums,
                    DemoFileOutput& file) {
  DemoRecorder recorder(platform, session.Seed, std::move(sums));
  recorder.SetSyncChecksum([&world] { return WorldChecksum(world); });
  int code = 0;
  try {
    code = RunGame(world, recorder, session);
  } catch (const PlatformQuit&) {
    // The run ended with a message or was ended from outside: keep what it did.
    file.Write(recorder.Finish(WorldChecksum(world)));
    throw;
  }
  file.Write(recorder.Finish(WorldChecksum(world)));
  return code;
}

void WatchReplay(DemoPlayer& player, const World& world, Session& session, PassTimer* passes) {
  if (passes == nullptr) {
    player.SetSyncChecksum([&world] { return WorldChecksum(world); });
    return;
  }
  player.SetSyncChecksum([&world, passes] {
    const auto start = PassTimer::Clock::now();
    const std::uint64_t sum = WorldChecksum(world);
    passes->Exclude(PassTimer::Clock::now() - start);
    return sum;
  });
  Observe(session, *passes);
}

}  // namespace dk
