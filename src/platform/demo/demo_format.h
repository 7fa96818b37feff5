// The demo file: a header, the data checksums and the compressed call stream
// (docs/DEMOS.md), read with every check a file from outside needs, and
// written once a recording ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/files.h"
#include "base/output_file.h"
#include "platform/platform.h"

namespace dk {

// Version 2 added demos cut short (the recording ended by a signal or a lost
// display). Version 3: the game's own correctly rounded sine, cosine and
// arctangent; the C library's of versions 1 and 2 differ from them in the
// last bit now and then, so an older demo would replay into a desync. Only
// version 3 files are read.
inline constexpr std::uint16_t kDemoVersion = 3;
// Frames between two world checksums written into a recording.
inline constexpr std::int64_t kDemoSyncInterval = 64;

// A demo file that cannot be used: truncated, corrupted, foreign, newer, or a
// stream that breaks the format. The message says what is wrong; LoadDemo
// puts the file name in front.
class DemoError : public LoadError {
 public:
  using LoadError::LoadError;
};

// The platform calls, as the stream names them.
enum class DemoCall : std::uint8_t {
  TickCount = 1,
  DelayMs,
  KeyAvailable,
  ReadKeyChar,
  ReadMouseButtons,
  ReadMouseX,
  SetMousePosition,
  SetMouseHorizontalRange,
  SetMouseVerticalRange,
  SetVideoMode,
  SetDacColours,
  ShowScreen,
};
const char* DemoCallName(DemoCall call);

struct Demo {
  std::uint64_t Seed = 0;
  // One checksum per data file, in the order the game reads them.
  std::vector<std::uint64_t> DataSums;
  // The world after the run; in a demo cut short, when the game made the
  // call at which the recording was cut.
  std::uint64_t FinalChecksum = 0;
  // The recording was ended before the game ended: by the signal EndSignal
  // (SIGTERM, ...), or by the loss of the display (EndSignal 0). The stream
  // then holds every call made whole before that.
  bool CutShort = false;
  int EndSignal = 0;
  // Frames shown and platform calls made, over the whole stream.
  std::int64_t Frames = 0;
  std::int64_t Calls = 0;
  // The calls, encoded as in docs/DEMOS.md (uncompressed).
  std::string Stream;
};

// Reads a demo from memory and checks all of it: signature, version, sizes,
// file checksum, and every entry of the call stream. Throws DemoError.
// This is the entry point for fuzzing: it never crashes, hangs or takes
// memory beyond a fixed bound, whatever the bytes.
Demo ParseDemo(const std::uint8_t* bytes, std::size_t size);
// Checks the call stream alone and counts its frames and calls.
void CountDemoStream(std::string_view stream, std::int64_t* frames, std::int64_t* calls);
// The file bytes of a demo (the stream is compressed).
std::string SerializeDemo(const Demo& demo);

// Reads and checks a demo file; the messages name the file. Throws
// LoadError when it cannot be read, DemoError when it is no good.
Demo LoadDemo(const std::filesystem::path& path);

// The demo file being recorded: its temporary file beside the target is made
// before the run starts, so a bad path is found before the window opens; the
// demo is renamed over the target once written whole, and a run that fails
// before there is anything to write leaves the target as it was. Throws
// OutputError.
class DemoFileOutput {
 public:
  explicit DemoFileOutput(std::filesystem::path path) : out_(std::move(path), "demo file") {}
  void Write(const Demo& demo);
  const std::filesystem::path& Target() const { return out_.Target(); }

 private:
  OutputFile out_;
};

// The entries of the call stream, for the file reader, the recorder and the
// player.
namespace demo_stream {

// Entries of the call stream: one byte, then the operands.
enum Op : std::uint8_t {
  kOpTick = 1,     // zigzag varint: this answer minus the previous TickCount answer
  kOpDelay,        // zigzag ms
  kOpKeyNo,        // KeyAvailable answered false
  kOpKeyYes,       // KeyAvailable answered true
  kOpChar,         // one byte: the character read
  kOpButtons,      // zigzag mask
  kOpMouseX,       // zigzag position
  kOpSetPosition,  // zigzag x, zigzag y
  kOpHRange,       // zigzag min, zigzag max
  kOpVRange,       // zigzag min, zigzag max
  kOpVideo,        // zigzag mode
  kOpDac,          // 4 bytes: FNV-1a of the 768 palette bytes
  kOpShow,         // a picture
  kOpSync,         // 8 bytes: the world checksum after the picture before
  kOpQuit,         // one byte: the call during which the platform ended the run
  kOpRun,          // varint n >= 1: the entry before happens n more times
  kOpLast = kOpRun,
};


DemoCall CallOfOp(std::uint8_t op);
bool IsCallOp(std::uint8_t op);

struct RawEntry {
  std::uint8_t Op = 0;
  std::int64_t A = 0, B = 0;
  std::uint64_t V = 0;
};

// Writing entries: little-endian fixed numbers, varints, and the entries of
// an op with no operand, one and two zigzag operands.
void PutFixed(std::string& out, std::uint64_t v, int bytes);
void PutVarint(std::string& out, std::uint64_t v);
std::string Entry1(std::uint8_t op);
std::string EntryZ(std::uint8_t op, std::int64_t a);
std::string EntryZZ(std::uint8_t op, std::int64_t a, std::int64_t b);
// What the stream keeps of a palette: FNV-1a of its 768 bytes.
std::uint32_t PaletteHash(const DacColours& colours);

// Reads the entry at `pos` (which must be inside the stream) and moves past
// it. Throws DemoError through StreamFault when it breaks the format.
RawEntry ReadEntry(std::string_view s, std::size_t& pos);
[[noreturn]] void StreamFault(std::size_t at, const std::string& what);

// For the messages: a call with its arguments, an entry.
std::string DescribeCall(DemoCall call, std::int64_t a, std::int64_t b, std::uint64_t v);
std::string DescribeEntry(const RawEntry& e);

}  // namespace demo_stream

}  // namespace dk
