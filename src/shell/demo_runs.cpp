/*
 * Ties demos to their data files and to the way a run ends. The data's checksums go into a
 * recording and are compared with a demo's before a replay. RecordedRun puts a recorder between
 * game and platform, and its Write stores either the finished demo or the one set aside earlier by
 * CutHere. RunGameThenFinish runs the game, then its callback, and adds any text the callback
 * returns to the exception that ends the run.
 */
#include "shell/demo_runs.h"

#include <string>
#include <string_view>

#include "base/end_signals.h"
#include "base/os.h"
#include "base/output_file.h"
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
  const auto sums = DataFileSums(data);
  const std::string demo_name = Utf8OfPath(file);
  const std::string data_folder = Utf8OfPath(data.Root());
  // Sums are compared by position, so the loop below needs equal counts first.
  if (demo.DataSums.size() != sums.size()) {
    throw DemoError(demo_name + ": recorded on a data set of " + std::to_string(demo.DataSums.size()) +
                    " files, the one in " + data_folder + " has " + std::to_string(sums.size()));
  }
  std::string differ;
  int count = 0;
  for (std::size_t i = 0; i < sums.size(); ++i) {
    if (sums[i].Sum == demo.DataSums[i]) continue;
    // At most three names are listed: five differing files give "a, b, c and 2 more".
    if (++count <= 3) differ += (differ.empty() ? "" : ", ") + sums[i].Name;
  }
  if (count == 0) return;
  if (count > 3) differ += " and " + std::to_string(count - 3) + " more";
  throw DemoError(demo_name + ": recorded on other data files than those in " + data_folder + " (" + differ +
                  (count == 1 ? " differs" : " differ") + "); " + remedy);
}

RecordedRun::RecordedRun(const World& world, Platform& platform, const Session& session,
                         std::vector<std::uint64_t> sums, DemoFileOutput& file)
    : world_(world), recorder_(platform, session.Seed, std::move(sums)), file_(file) {
  // The callback keeps this, so the object must stay where it was built while the recorder is in
  // use.
  recorder_.SetSyncChecksum([this] { return WorldChecksum(world_); });
}

// The checksum is taken at once, because RunGame still releases parts of the world before Write
// gets to run.
void RecordedRun::CutHere(int end_signal) { cut_ = recorder_.CutShort(end_signal, WorldChecksum(world_)); }

std::string RecordedRun::Write() {
  if (!cut_) {
    file_.Write(recorder_.Finish(WorldChecksum(world_)));
    return {};
  }
  file_.Write(*cut_);
  return Utf8OfPath(file_.Target()) + " keeps the run up to frame " + std::to_string(cut_->Frames) +
         ", marked as cut short";
}

int RunGameThenFinish(World& world, Platform& game, Session& session, const std::function<std::string()>& finish) {
  int code = 0;
  try {
    code = RunGame(world, game, session);
  } catch (const PlatformInterrupted& stop) {
    const std::string kept = finish();
    // With no text to add, the exception passes on unchanged.
    if (kept.empty()) throw;
    throw PlatformQuit(stop.ExitCode(), "ended by " + SignalName(stop.Signal()) + "; " + kept);
  } catch (const PlatformQuit&) {
    // The run ended with a message or was ended from outside: keep what it did.
    finish();
    throw;
  } catch (const OutputError& failed) {
    // A trace whose reader went away, or past the file size limit: the demo
    // was cut at the call that failed. Any other failed write loses the run.
    if (SignalOfWriteError(failed.Error()) == 0) throw;
    const std::string kept = finish();
    if (kept.empty()) throw;
    throw OutputError(std::string(failed.what()) + "; " + kept, failed.Error());
  }
  // Outside the try block, so an error from finish is not caught above and finish does not run a
  // second time.
  finish();
  return code;
}

void WatchReplay(DemoPlayer& player, const World& world, Session& session, PassTimer* passes) {
  if (passes == nullptr) {
    player.SetSyncChecksum([&world] { return WorldChecksum(world); });
    return;
  }
  // The callback holds on to the world and the timer, so both must outlive the player's use of it.
  player.SetSyncChecksum([&world, passes] {
    const auto start = PassTimer::Clock::now();
    const std::uint64_t sum = WorldChecksum(world);
    passes->Exclude(PassTimer::Clock::now() - start);
    return sum;
  });
  Observe(session, *passes);
}

}  // namespace dk
