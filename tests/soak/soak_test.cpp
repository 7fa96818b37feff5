// The soak: game after game on the shipped data, driven by a random but
// seeded stream of keys, buttons and mouse motion, with the world checked
// after every frame and every placement checked as it happens.
//
//   DROSKELM_SOAK_FRAMES  frames to play in all (default 100000)
//   DROSKELM_SOAK_SEED    seed of the input streams and of the games (default 1)
//
// The frames are shared out over four shards, each a test of its own with its
// own input stream, so ctest plays them side by side. A failure names the
// shard, the game, its seed, the frame and the phase, so the run can be
// repeated with the same two variables.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <string_view>

#include "platform/headless/headless_platform.h"
#include "shell/game.h"
#include "world/map.h"
#include "world/world.h"

namespace {

using dk::operator""_r;

std::int64_t EnvNumber(const char* name, std::int64_t fallback) {
  const char* text = std::getenv(name);
  if (!text || !*text) return fallback;
  char* end = nullptr;
  const long long value = std::strtoll(text, &end, 10);
  return (end && *end == '\0' && value >= 0) ? value : fallback;
}

// Resident memory of this process in KiB.
std::int64_t ResidentKiB() {
  std::ifstream statm("/proc/self/statm");
  std::int64_t size = 0, resident = 0;
  statm >> size >> resident;
  return resident * 4;
}

bool SanitizerBuild() {
#if defined(__SANITIZE_ADDRESS__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return true;
#else
  return false;
#endif
#else
  return false;
#endif
}

constexpr dk::Real kPlacementDistance = 10.0_r;

// Watches one game. Every check that fails is written to `Problem`, with
// where it happened; the first one stops the soak.
class Watch : public dk::PhaseObserver {
 public:
  Watch(const dk::World& world, std::string where) : world_(world), where_(std::move(where)) {}

  std::string Problem;

  // At every phase boundary: a monster that was dead at the last boundary and
  // lives now was placed in the phase just ended, while the player stood
  // where the last boundary saw him (only the last phase moves the player).
  void AtPhase(std::string_view phase) override {
    if (started_) CheckPlacements(phase);
    Remember(phase);
  }

  // Right after start-up: all sixty were just placed, with the player at the start.
  void AfterStartUp() {
    for (std::int32_t i = 1; i <= dk::kMonsterCount; ++i) {
      const dk::Monster& m = world_.Monsters[i];
      if (m.Health <= 0) Fail("start-up", "monster " + std::to_string(i) + " not placed");
      CheckPlacement(i, world_.PlayerX, world_.PlayerY, "start-up");
    }
    for (std::int32_t i = 1; i <= dk::kBottleCount; ++i) {
      const dk::Bottle& b = world_.Bottles[i];
      if (!b.Active) Fail("start-up", "bottle " + std::to_string(i) + " not active");
      if (Distance(b.X, b.Y, world_.PlayerX, world_.PlayerY) <= kPlacementDistance) {
        Fail("start-up", "bottle " + std::to_string(i) + " within 10 of the start");
      }
    }
    started_ = true;
    Remember("after start-up");
    AfterFrame();
  }

  void AfterFrame() {
    const dk::World& w = world_;
    const std::string at = "after the frame";
    Range("Health", w.Health, 0, 100, at);
    Range("Ammo", w.Ammo, 0, 15, at);
    Range("BottlesLeft", w.BottlesLeft, 0, 30, at);
    Range("SpriteCount", w.SpriteCount, 0, 260, at);
    Range("MoveFrames", w.MoveFrames, 0, 5, at);
    Range("HurtPhase", w.HurtPhase, 0, 1, at);
    Number("PlayerX", w.PlayerX, at);
    Number("PlayerY", w.PlayerY, at);
    Number("MoveHeading", w.MoveHeading, at);
    if (!(w.PlayerAngle >= 0.0_r && w.PlayerAngle <= dk::kTwoPi)) {
      Fail(at, "PlayerAngle " + Show(w.PlayerAngle) + " outside 0..2 pi");
    }
    for (std::int32_t i = 1; i <= dk::kMonsterCount; ++i) {
      const dk::Monster& m = w.Monsters[i];
      const std::string name = "monster " + std::to_string(i);
      Range(name + " Health", m.Health, 0, 160, at);
      Range(name + " BurnTimer", m.BurnTimer, 0, 20, at);
      if (m.Health > 0) Range(name + " Kind", m.Kind, 1, 2, at);
      Number(name + " X", m.X, at);
      Number(name + " Y", m.Y, at);
      Number(name + " GoalX", m.GoalX, at);
      Number(name + " GoalY", m.GoalY, at);
    }
    for (std::int32_t i = 1; i <= dk::kItemCount; ++i) {
      const dk::Item& item = w.Items[i];
      const std::string name = "item " + std::to_string(i);
      Range(name + " Kind", item.Kind, 0, 1, at);
      Number(name + " X", item.X, at);
      Number(name + " Y", item.Y, at);
      if (dk::IsBlocked(w, item.X, item.Y)) Fail(at, name + " lies in a wall at " + Where(item.X, item.Y));
    }
    for (std::int32_t i = 1; i <= dk::kBottleCount; ++i) {
      const dk::Bottle& b = w.Bottles[i];
      const std::string name = "bottle " + std::to_string(i);
      Number(name + " X", b.X, at);
      Number(name + " Y", b.Y, at);
      if (b.Active && dk::IsBlocked(w, b.X, b.Y)) Fail(at, name + " lies in a wall at " + Where(b.X, b.Y));
    }
    for (std::int32_t i = 1; i <= dk::kFireballCount; ++i) {
      const dk::Fireball& f = w.Fireballs[i];
      const std::string name = "fireball " + std::to_string(i);
      Number(name + " X", f.X, at);
      Number(name + " Y", f.Y, at);
      Number(name + " DX", f.DX, at);
      Number(name + " DY", f.DY, at);
    }
    for (std::int32_t i = 1; i <= std::min(w.SpriteCount, dk::kSpriteCapacity); ++i) {
      const dk::Sprite& s = w.Sprites[i];
      const std::string name = "sprite " + std::to_string(i);
      Range(name + " TextureId", s.TextureId, 1, 17, at);
      Number(name + " X", s.X, at);
      Number(name + " Y", s.Y, at);
      Number(name + " Size", s.Size, at);
      Number(name + " Lift", s.Lift, at);
      Number(name + " DistSq", s.DistSq, at);
    }
    for (std::size_t c = 0; c < w.ZBuffer.size(); ++c) {
      if (IsNaN(w.ZBuffer[c])) Fail(at, "ZBuffer column " + std::to_string(c) + " is NaN");
    }
  }

  void SetFrame(std::int64_t frame) { frame_ = frame; }

 private:
  static dk::Real Distance(dk::Real ax, dk::Real ay, dk::Real bx, dk::Real by) {
    return Sqrt((ax - bx) * (ax - bx) + (ay - by) * (ay - by));
  }
  static std::string Show(dk::Real v) {
    std::ostringstream out;
    out.precision(21);
    out << v;
    return out.str();
  }
  static std::string Where(dk::Real x, dk::Real y) { return "(" + Show(x) + ", " + Show(y) + ")"; }

  void Remember(std::string_view phase) {
    last_phase_ = std::string(phase);
    last_player_x_ = world_.PlayerX;
    last_player_y_ = world_.PlayerY;
    for (std::int32_t i = 1; i <= dk::kMonsterCount; ++i) last_health_[i - 1] = world_.Monsters[i].Health;
  }

  void CheckPlacements(std::string_view phase) {
    for (std::int32_t i = 1; i <= dk::kMonsterCount; ++i) {
      if (last_health_[i - 1] <= 0 && world_.Monsters[i].Health > 0) {
        CheckPlacement(i, last_player_x_, last_player_y_,
                       "in phase \"" + last_phase_ + "\" (seen at \"" + std::string(phase) + "\")");
      }
    }
  }

  void CheckPlacement(std::int32_t i, dk::Real player_x, dk::Real player_y, const std::string& at) {
    const dk::Monster& m = world_.Monsters[i];
    const std::string name = "monster " + std::to_string(i);
    if (dk::IsBlocked(world_, m.X, m.Y)) Fail(at, name + " placed in a wall at " + Where(m.X, m.Y));
    const dk::Real d = Distance(m.X, m.Y, player_x, player_y);
    if (!(d > kPlacementDistance)) {
      Fail(at, name + " placed " + Show(d) + " from the player, at " + Where(m.X, m.Y) + ", player at " +
                   Where(player_x, player_y));
    }
  }

  void Range(const std::string& name, std::int32_t value, std::int32_t lo, std::int32_t hi, const std::string& at) {
    if (value < lo || value > hi) {
      Fail(at, name + " is " + std::to_string(value) + ", outside " + std::to_string(lo) + ".." + std::to_string(hi));
    }
  }
  void Number(const std::string& name, dk::Real value, const std::string& at) {
    if (IsNaN(value)) Fail(at, name + " is NaN");
  }
  void Fail(const std::string& at, const std::string& what) {
    if (!Problem.empty()) return;
    Problem = where_ + ", frame " + std::to_string(frame_) + ", " + at + ": " + what;
  }

  const dk::World& world_;
  std::string where_;
  std::int64_t frame_ = 0;
  bool started_ = false;
  std::string last_phase_;
  dk::Real last_player_x_, last_player_y_;
  std::int32_t last_health_[dk::kMonsterCount] = {};
};

// The player at the keyboard and the mouse: keys now and then, buttons held
// for a while, the mouse moving most frames.
class RandomPlayer {
 public:
  explicit RandomPlayer(std::uint64_t seed) : rng_(seed) {}

  void BeforeFrame(const dk::World& world, dk::HeadlessPlatform& platform) {
    // The map is looked at now and then and soon put away again, as a player
    // does (open all the time it would only slow the soak down).
    if (Chance(world.MapVisible ? 0.02 : 0.002)) {
      platform.Keys().PushChar('\t');
    } else if (Chance(0.3)) {
      const double pick = Uniform();
      if (pick < 0.55) {
        static const char kMoves[] = "WASDwasd";
        platform.Keys().PushChar(static_cast<std::uint8_t>(kMoves[Below(8)]));
      } else if (pick < 0.70) {
        platform.Keys().PushChar(' ');
      } else if (pick < 0.80) {
        // A key without a character: 0, then its scan code.
        platform.Keys().PushKey(0, static_cast<std::uint8_t>(Below(256)));
      } else if (pick < 0.99995) {
        std::uint8_t c = static_cast<std::uint8_t>(Below(256));
        if (c == 27) c = 'q';
        platform.Keys().PushChar(c);
      } else {
        platform.Keys().PushChar(27);  // Esc: a game now and then ends this way
      }
    }
    if (Chance(0.04)) {
      // Mostly one button or none; now and then both (casting) or the middle one.
      static const std::int32_t kMasks[] = {0, 0, 0, 1, 1, 1, 2, 2, 3, 4, 5, 6, 7};
      platform.SetButtons(kMasks[Below(13)]);
    }
    if (Chance(0.6)) platform.MoveMouse(static_cast<std::int32_t>(Below(401)) - 200);
    if (Chance(0.01)) platform.MoveMouse(Chance(0.5) ? 100000 : -100000);
  }

  std::uint64_t NextSeed() { return rng_(); }

 private:
  double Uniform() { return std::uniform_real_distribution<double>(0.0, 1.0)(rng_); }
  bool Chance(double p) { return Uniform() < p; }
  std::uint32_t Below(std::uint32_t n) { return std::uniform_int_distribution<std::uint32_t>(0, n - 1)(rng_); }

  std::mt19937_64 rng_;
};

constexpr int kShards = 4;

class Soak : public ::testing::TestWithParam<int> {};

TEST_P(Soak, GamesOnTheShippedDataKeepTheirInvariants) {
  const int shard = GetParam();
  const std::int64_t all_frames = EnvNumber("DROSKELM_SOAK_FRAMES", 100000);
  // Shard 0 takes what does not divide evenly.
  const std::int64_t frames = all_frames / kShards + (shard == 0 ? all_frames % kShards : 0);
  const std::uint64_t seed = static_cast<std::uint64_t>(EnvNumber("DROSKELM_SOAK_SEED", 1)) * kShards + shard;
  if (frames == 0) GTEST_SKIP() << "DROSKELM_SOAK_FRAMES leaves no frame for this shard";
  // Memory is looked at once the first games have shown every path, and
  // again at the end; the sanitizers keep freed memory in quarantine, so
  // there it says nothing.
  const std::int64_t warm_up = std::min<std::int64_t>(20000, frames / 5);
  std::int64_t resident_after_warm_up = 0;

  RandomPlayer player(seed);
  std::int64_t frame = 0;
  std::int32_t games = 0;
  std::int32_t deaths = 0, wins = 0, quits = 0;
  while (frame < frames) {
    ++games;
    const std::uint64_t game_seed = player.NextSeed();
    auto world = std::make_unique<dk::World>();
    dk::HeadlessPlatform platform;
    dk::Session session;
    session.Data = dk::DataDir(DROSKELM_DATA_DIR);
    session.Seed = game_seed;
    Watch watch(*world, "shard " + std::to_string(shard) + ", game " + std::to_string(games) + " (game seed " +
                            std::to_string(game_seed) + ")");
    dk::Observe(session, watch);

    try {
      platform.Keys().PushChar('x');  // the title screen waits for a key
      dk::StartUp(*world, platform, session);
      watch.SetFrame(frame);
      watch.AfterStartUp();
      ASSERT_EQ(watch.Problem, "");
      bool over = false;
      while (!over && frame < frames) {
        player.BeforeFrame(*world, platform);
        over = dk::RunFrame(*world, platform, session);
        ++frame;
        watch.SetFrame(frame);
        watch.AfterFrame();
        ASSERT_EQ(watch.Problem, "");
        if (frame == warm_up) resident_after_warm_up = ResidentKiB();
      }
      if (world->Health == 0) {
        ++deaths;
      } else if (world->BottlesLeft == 0) {
        ++wins;
      } else if (over) {
        ++quits;
      }
      // The end sequence waits for Esc and the credits for a key (or time).
      platform.Keys().Clear();
      platform.Keys().PushChar(27);
      platform.Keys().PushChar('x');
      dk::EndAndShutDown(*world, platform, session);
      ASSERT_EQ(watch.Problem, "");
    } catch (const dk::PlatformQuit& quit) {
      FAIL() << "shard " << shard << ", game " << games << " (game seed " << game_seed << ") stopped at frame " << frame << ": "
             << quit.Message();
    }
  }
  const std::int64_t resident_at_end = ResidentKiB();
  std::cout << "[ soak     ] shard " << shard << ": " << frame << " frames in " << games << " games (" << deaths << " lost, " << wins
            << " won, " << quits << " ended with Esc); resident memory " << resident_after_warm_up << " KiB after "
            << warm_up << " frames, " << resident_at_end << " KiB at the end\n";
  if (!SanitizerBuild() && resident_after_warm_up > 0) {
    // Every game takes and releases the same buffers; nothing may pile up.
    EXPECT_LE(resident_at_end, resident_after_warm_up + 4096)
        << "resident memory grew from " << resident_after_warm_up << " KiB to " << resident_at_end << " KiB";
  }
}

INSTANTIATE_TEST_SUITE_P(Shards, Soak, ::testing::Range(0, kShards));

}  // namespace
