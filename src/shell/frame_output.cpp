/*
 * Sits between the game and a platform, noting palette and tick as they pass and writing its
 * outputs when a picture is shown. ShowScreen numbers the frame, writes the PNG and the trace
 * line, passes the picture on and then applies the frame limit. For a trace line, WalkWorld hands
 * the world's fields to a TraceWriter, which files their text by place, so the order of the line
 * does not depend on the order of the walk.
 */
#include "shell/frame_output.h"

#include <cstdio>
#include <stdexcept>
#include <system_error>

#include "base/files.h"
#include "base/png.h"
#include "world/world_fields.h"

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
  if (options_.TraceFile) trace_ = std::make_unique<OutputFile>(*options_.TraceFile, "trace file", true);
}

void FrameOutput::Finish() {
  if (trace_) trace_->Commit();
}

std::int32_t FrameOutput::TickCount() {
  // Kept for the trace, which shows the tick the game last read and so makes no clock call of its
  // own.
  last_tick_ = Inner().TickCount();
  return last_tick_;
}

void FrameOutput::SetDacColours(const DacColours& colours) {
  palette_ = colours;
  Inner().SetDacColours(colours);
}

void FrameOutput::ShowScreen(const std::uint8_t* pixels) {
  // Counted before anything is written, so the first picture is frame 1. With MaxFrames 3, the
  // third picture is still written and passed on before the quit is thrown.
  ++frames_;
  try {
    if (options_.DumpFramesDir) {
      char name[32];
      std::snprintf(name, sizeof name, "frame-%06lld.png", static_cast<long long>(frames_));
      WriteIndexedPng(*options_.DumpFramesDir / name, pixels, kScreenWidth, kScreenHeight, palette_);
    }
    if (trace_) {
      std::string line = TraceLine(world_, ScreenName(session_.Current), frames_, last_tick_);
      line += '\n';
      trace_->Write(line);
    }
  } catch (const OutputError& e) {
    // The platform below has not been given this picture yet when the callback runs.
    if (on_write_failure_) on_write_failure_(e.Error());
    throw;
  }
  Inner().ShowScreen(pixels);
  if (options_.MaxFrames > 0 && frames_ >= options_.MaxFrames) throw PlatformQuit(0);
}

void FrameOutput::DumpInBetween(const std::uint8_t* pixels, int index) {
  if (!options_.DumpFramesDir) return;
  char name[48];
  std::snprintf(name, sizeof name, "frame-%06lld-%d.png", static_cast<long long>(frames_), index);
  WriteIndexedPng(*options_.DumpFramesDir / name, pixels, kScreenWidth, kScreenHeight, palette_);
}

// The digits go out as a JSON string, so a reader that parses numbers as doubles cannot round
// them.
std::string FormatReal(Real value) {
  std::string quoted = "\"";
  quoted += ToDecimal(value, 21);
  quoted += '"';
  return quoted;
}

namespace {

std::string TraceText(bool b) { return b ? "true" : "false"; }
std::string TraceText(Real r) { return FormatReal(r); }
// Takes whatever is neither bool nor Real. The cast makes enums and byte-sized integers print as
// numbers.
template <typename T>
std::string TraceText(T v) {
  return std::to_string(static_cast<long long>(v));
}

// One row of a table: "[cell,cell,...]", or nothing when its filter is off.
class TraceRow {
 public:
  template <typename T>
  void Cell(T x) {
    if (!cells_.empty()) cells_ += ',';
    cells_ += TraceText(x);
  }
  // Calling this at all puts the index in the row: cells 7 and 9 at index 4 give [4,7,9], without
  // a filter [7,9].
  void Filter(bool shown) {
    filtered_ = true;
    shown_ = shown;
  }
  // Appends the row; a filtered row begins with its index. False when the
  // filter leaves it out.
  bool Write(std::string& out, std::int32_t index) const {
    if (filtered_ && !shown_) return false;
    out += '[';
    if (filtered_) out += std::to_string(index) + (cells_.empty() ? "" : ",");
    out += cells_;
    out += ']';
    return true;
  }

 private:
  std::string cells_;
  bool filtered_ = false;
  bool shown_ = true;
};

// A visitor of WalkWorld that writes each traced field at its place.
class TraceWriter {
 public:
  template <typename T>
  void Value(T x, TraceKey key) {
    // A negative place marks a field that is left out of the trace.
    if (key.Place >= 0) Put(key, TraceText(x));
  }
  void Bytes(const void* /*data*/, std::size_t /*size*/) {}
  template <typename T, std::size_t N>
  void Table(const dk::Table<T, N>& table, TraceKey key, std::int32_t rows) {
    std::string text = "[";
    for (std::int32_t i = 1; i <= rows && i <= table.size(); ++i) {
      TraceRow row;
      WalkRow(row, table[i]);
      // The comma goes in before the row is known to be shown, and resize takes it back if not.
      // With row 2 of 3 filtered out, the result is [[1,...],[3,...]]. A length above 1 means a
      // row already follows the opening bracket.
      const std::size_t before = text.size();
      if (before > 1) text += ',';
      if (!row.Write(text, i)) text.resize(before);
    }
    Put(key, text + "]");
  }

  // The fields, in their places, after the frame, screen and tick.
  void Finish(std::string& out) const {
    // Every place must have been filled by the walk; a gap throws rather than giving a line that
    // lacks a field.
    for (int i = 0; i < kTracePlaces; ++i) {
      if (places_[i].empty()) throw std::logic_error("trace: no field for place " + std::to_string(i));
      out += ',';
      out += places_[i];
    }
  }

 private:
  void Put(TraceKey key, const std::string& text) {
    // The place must be below kTracePlaces, and two fields must not share one: the later would
    // replace the earlier.
    places_[key.Place] = std::string("\"") + key.Name + "\":" + text;
  }

  std::string places_[kTracePlaces];
};

}  // namespace

std::string TraceLine(const World& w, const char* screen, std::int64_t frame, std::int32_t tick) {
  TraceWriter writer;
  WalkWorld(w, writer);
  std::string s;
  s.reserve(16384);
  s += "{\"Flip\":" + std::to_string(frame) + ",\"Screen\":\"" + screen + "\",\"Tick\":" + std::to_string(tick);
  writer.Finish(s);
  s += '}';
  return s;
}

}  // namespace dk
