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
#include "platform/demo/demo_stream.h"
#include "platform/platform.h"

namespace dk {

// The version of the files written. Version 2 added demos cut short.
// Version 3: the game's own correctly rounded sine, cosine and arctangent;
// the C library's of versions 1 and 2 differ from them in the last bit now
// and then, so an older demo would replay into a desync.
//
// A reader reads every version from kOldestDemoVersion to the one it writes:
// a new call takes a new entry byte and leaves the old ones as they were, so
// its version still reads every stream an older one wrote.
inline constexpr std::uint16_t kDemoVersion = 3;
inline constexpr std::uint16_t kOldestDemoVersion = 3;
// Frames between two world checksums written into a recording.
inline constexpr std::int64_t kDemoSyncInterval = 64;

// A demo file that cannot be used: truncated, corrupted, foreign, newer, or a
// stream that breaks the format. The message says what is wrong; LoadDemo
// puts the file name in front.
class DemoError : public LoadError {
 public:
  using LoadError::LoadError;
};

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
  // The call stream, decoded and checked (demo_stream.h).
  std::vector<DemoEntry> Entries;
};

// Reads a demo from memory and checks all of it: signature, version, sizes,
// file checksum, and every entry of the call stream. Throws DemoError.
// This is the entry point for fuzzing: it never crashes, hangs or takes
// memory beyond a fixed bound, whatever the bytes (the decoded entries take
// at most 16 bytes for each byte of the largest stream read).
Demo ParseDemo(const std::uint8_t* bytes, std::size_t size);
// ParseDemo as a reader of the versions up to `newest` reads (tests: what a
// later build reads).
Demo ParseDemo(const std::uint8_t* bytes, std::size_t size, std::uint16_t newest);
// The file bytes of a demo (the stream is encoded and compressed).
std::string SerializeDemo(const Demo& demo);
// The file bytes of a demo's header around an encoded call stream (for
// tests that make streams by hand).
std::string PackDemo(const Demo& demo, std::string_view stream);

// A stream larger than this is not a game anyone played (days of it).
inline constexpr std::uint64_t kMaxStreamBytes = 256u << 20;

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

}  // namespace dk
