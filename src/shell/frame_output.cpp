#include "shell/frame_output.h"

#include <cstdio>
#include <system_error>

#include "base/png.h"
#include "world/data_files.h"

namespace dk {

namespace fs = std::filesystem;

FrameOutput::FrameOutput(Platform& inner, const World& world, const Session& session, FrameOutputOptions options)
    : PlatformWrapper(inner), world_(world), session_(session), options_(std::move(options)) {
  if (options_.DumpFramesDir) {
    std::error_code ec;
    fs::create_directories(*options_.DumpFramesDir, ec);
    if (ec || !fs::is_directory(*options_.DumpFramesDir)) {
      throw LoadError(options_.DumpFramesDir->string() + ": cannot make the frames folder (" + ec.message() + ")");
    }
  }
  if (options_.TraceFile) {
    trace_.open(*options_.TraceFile, std::ios::binary | std::ios::trunc);
    if (!trace_) throw LoadError(options_.TraceFile->string() + ": cannot write the trace file");
  }
}

std::int32_t FrameOutput::TickCount() {
  last_tick_ = Inner().TickCount();
  return last_tick_;
}

void FrameOutput::SetDacColours(const DacColours& colours) {
  palette_ = colours;
  Inner().SetDacColours(colours);
}

void FrameOutput::ShowScreen(const std::uint8_t* pixels) {
  ++flips_;
  if (options_.DumpFramesDir) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06lld.png", static_cast<long long>(flips_));
    WriteIndexedPng(*options_.DumpFramesDir / name, pixels, kScreenWidth, kScreenHeight, palette_);
  }
  if (trace_.is_open()) {
    trace_ << TraceLine(world_, StageName(session_.Current), flips_, last_tick_) << '\n';
    trace_.flush();
  }
  Inner().ShowScreen(pixels);
  if (options_.MaxFrames > 0 && flips_ >= options_.MaxFrames) throw PlatformQuit(0);
}

std::string FormatReal(Real value) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.21Lg", value);
  return std::string("\"") + buf + "\"";
}

std::string TraceLine(const World& w, const char* screen, std::int64_t flip, std::int32_t tick) {
  std::string s;
  s.reserve(16384);
  auto num = [&s](long long v) { s += std::to_string(v); };
  auto flag = [&s](bool b) { s += b ? "true" : "false"; };
  s += "{\"Flip\":";
  num(flip);
  s += ",\"Screen\":\"";
  s += screen;
  s += "\",\"Tick\":";
  num(tick);
  s += ",\"PlayerX\":" + FormatReal(w.PlayerX);
  s += ",\"PlayerY\":" + FormatReal(w.PlayerY);
  s += ",\"PlayerAngle\":" + FormatReal(w.PlayerAngle);
  s += ",\"Health\":";
  num(w.Health);
  s += ",\"Ammo\":";
  num(w.Ammo);
  s += ",\"BottlesLeft\":";
  num(w.BottlesLeft);
  s += ",\"MapVisible\":";
  flag(w.MapVisible);
  s += ",\"GameOver\":";
  flag(w.GameOver);
  s += ",\"FpsValue\":";
  num(w.FpsValue);
  s += ",\"HurtPhase\":";
  num(w.HurtPhase);
  s += ",\"Flash\":";
  flag(w.FlashShown);
  s += ",\"Monsters\":[";
  for (std::int32_t i = 1; i <= kMonsterCount; ++i) {
    const Monster& m = w.Monsters[i];
    if (i > 1) s += ',';
    s += '[';
    num(m.Kind);
    s += ',' + FormatReal(m.X) + ',' + FormatReal(m.Y) + ',' + FormatReal(m.GoalX) + ',' + FormatReal(m.GoalY) + ',';
    num(m.BurnTimer);
    s += ',';
    num(m.Health);
    s += ']';
  }
  s += "],\"Items\":[";
  for (std::int32_t i = 1; i <= kItemCount; ++i) {
    const Item& it = w.Items[i];
    if (i > 1) s += ',';
    s += '[';
    num(it.Kind);
    s += ',' + FormatReal(it.X) + ',' + FormatReal(it.Y) + ']';
  }
  s += "],\"Bottles\":[";
  for (std::int32_t i = 1; i <= kBottleCount; ++i) {
    const Bottle& b = w.Bottles[i];
    if (i > 1) s += ',';
    s += '[' + FormatReal(b.X) + ',' + FormatReal(b.Y) + ',';
    flag(b.Active);
    s += ']';
  }
  s += "],\"Fireballs\":[";
  bool first = true;
  for (std::int32_t i = 1; i <= kFireballCount; ++i) {
    const Fireball& f = w.Fireballs[i];
    if (!f.Active) continue;
    if (!first) s += ',';
    first = false;
    s += '[';
    num(i);
    s += ',' + FormatReal(f.X) + ',' + FormatReal(f.Y) + ',' + FormatReal(f.DX) + ',' + FormatReal(f.DY) + ']';
  }
  s += "],\"Sprites\":[";
  for (std::int32_t i = 1; i <= w.SpriteCount && i <= kSpriteCapacity; ++i) {
    const Sprite& sp = w.Sprites[i];
    if (i > 1) s += ',';
    s += '[';
    num(sp.TextureId);
    s += ',' + FormatReal(sp.X) + ',' + FormatReal(sp.Y) + ',' + FormatReal(sp.Size) + ',' + FormatReal(sp.Lift) + ',' +
         FormatReal(sp.DistSq) + ']';
  }
  s += "]}";
  return s;
}

}  // namespace dk
