/*
 * Turns a demo into file bytes and back, and checks the call stream inside it. ParseDemo checks
 * the header and the CRC, inflates the stream, and has CountDemoStream decode it entry by entry
 * through ReadEntry, then compares the totals with the header's. SerializeDemo writes the same
 * fields in the same order, so the two must change together. The stream helpers build and read
 * single entries, and StreamFault reports a bad one as a DemoError with the byte where it starts.
 */
#include "platform/demo/demo_format.h"

#include <zlib.h>

#include "base/hex.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <system_error>

namespace dk {

using namespace demo_stream;

namespace {

// The file: a fixed header, the data checksums, the compressed call stream
// and a CRC-32 of everything before it. Numbers are little-endian.
constexpr char kMagic[8] = {'\x89', 'D', 'K', 'D', '\r', '\n', '\x1a', '\n'};
// 8 signature + 2 version + 2 flags + 8 seed + 8 final checksum + 8 frames + 8 calls + 4 stream
// size + 4 packed size + 1 count = 53. The offsets in ParseDemo follow from this layout.
constexpr std::size_t kFixedHeader = 53;  // up to and including the data checksum count
constexpr std::size_t kCrcBytes = 4;
// A stream larger than this is not a game anyone played (days of it).
constexpr std::uint64_t kMaxStreamBytes = 256u << 20;
// Deflate cannot shrink anything by more than about 1032 : 1.
constexpr std::uint64_t kMaxDeflateRatio = 1040;
// Calls in one demo at most: days of play, and a replay of a crafted file
// still ends in minutes.
constexpr std::int64_t kMaxCount = std::int64_t{1} << 36;
// Equal calls in a row at most. The title screen of a real run polls far
// fewer times (the window naps between polls, the harness gives up after
// two million); a crafted wait of billions would hold the replay for hours.
constexpr std::int64_t kMaxEqualRun = std::int64_t{1} << 22;

// A tick step, and the ticks of a whole stream, stay within 32 bits.
constexpr std::int64_t kTickSpan = (std::int64_t{1} << 32) - 1;

// Maps 0, -1, 1, -2 to 0, 1, 2, 3, so the length of the varint depends on magnitude and not on
// sign.
std::uint64_t ZigZag(std::int64_t v) {
  return (static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63);
}

// The low bit picks the mask, 0 or all ones: 5 gives 2 ^ -1 = -3, and 6 gives 3 ^ 0 = 3.
std::int64_t UnZigZag(std::uint64_t v) {
  return static_cast<std::int64_t>(v >> 1) ^ -static_cast<std::int64_t>(v & 1);
}

std::uint64_t ReadVarint(std::string_view s, std::size_t& pos, std::size_t start) {
  std::uint64_t v = 0;
  for (int i = 0; i < 10; ++i) {
    if (pos >= s.size()) StreamFault(start, "the entry is cut off");
    const auto byte = static_cast<std::uint8_t>(s[pos++]);
    // The tenth byte holds bit 63 alone. This also refuses a continuation bit there, so a number
    // cannot run on without end.
    if (i == 9 && byte > 1) StreamFault(start, "a number is too long");
    v |= static_cast<std::uint64_t>(byte & 0x7F) << (7 * i);
    if ((byte & 0x80) == 0) return v;
  }
  StreamFault(start, "a number is too long");
}

// A varint can hold 64 bits, so a value too wide is refused here instead of being cut down to
// another one.
std::int64_t ReadInt32(std::string_view s, std::size_t& pos, std::size_t start) {
  const std::int64_t v = UnZigZag(ReadVarint(s, pos, start));
  if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max()) {
    StreamFault(start, "a value is outside 32 bits");
  }
  return v;
}

// Here pos must not be past the end of s, or the subtraction wraps and the length check passes
// wrongly.
std::uint64_t ReadFixed(std::string_view s, std::size_t& pos, int bytes, std::size_t start) {
  if (s.size() - pos < static_cast<std::size_t>(bytes)) StreamFault(start, "the entry is cut off");
  std::uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= static_cast<std::uint64_t>(static_cast<std::uint8_t>(s[pos++])) << (8 * i);
  return v;
}

// Has no bounds check: ParseDemo compares the size before it reads a field. Joining single bytes
// also avoids any need for alignment.
std::uint64_t GetFixed(const std::uint8_t* p, int bytes) {
  std::uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= static_cast<std::uint64_t>(p[i]) << (8 * i);
  return v;
}

}  // namespace

namespace demo_stream {

// Both key entries stand for one call, since the answer is in the op byte itself. An op that is no
// call gives the zero value.
DemoCall CallOfOp(std::uint8_t op) {
  switch (op) {
    case kOpTick: return DemoCall::TickCount;
    case kOpDelay: return DemoCall::DelayMs;
    case kOpKeyNo:
    case kOpKeyYes: return DemoCall::KeyAvailable;
    case kOpChar: return DemoCall::ReadKeyChar;
    case kOpButtons: return DemoCall::ReadMouseButtons;
    case kOpMouseX: return DemoCall::ReadMouseX;
    case kOpSetPosition: return DemoCall::SetMousePosition;
    case kOpHRange: return DemoCall::SetMouseHorizontalRange;
    case kOpVRange: return DemoCall::SetMouseVerticalRange;
    case kOpVideo: return DemoCall::SetVideoMode;
    case kOpDac: return DemoCall::SetDacColours;
    case kOpShow: return DemoCall::ShowScreen;
    default: return DemoCall{};
  }
}

// Relies on the call ops being one unbroken range from kOpTick to kOpShow, with the sync, quit and
// run ops outside it; CountDemoStream would otherwise count those as calls.
bool IsCallOp(std::uint8_t op) { return op >= kOpTick && op <= kOpShow; }

void PutFixed(std::string& out, std::uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// The largest 64-bit value takes ten bytes, which is just what ReadVarint accepts.
void PutVarint(std::string& out, std::uint64_t v) {
  while (v >= 0x80) {
    out.push_back(static_cast<char>((v & 0x7F) | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<char>(v));
}

std::string Entry1(std::uint8_t op) { return std::string(1, static_cast<char>(op)); }

std::string EntryZ(std::uint8_t op, std::int64_t a) {
  std::string s = Entry1(op);
  PutVarint(s, ZigZag(a));
  return s;
}

// Extends EntryZ, so `a` comes before `b`, the order in which ReadEntry fills A and B.
std::string EntryZZ(std::uint8_t op, std::int64_t a, std::int64_t b) {
  std::string s = EntryZ(op, a);
  PutVarint(s, ZigZag(b));
  return s;
}

std::uint32_t PaletteHash(const DacColours& colours) {
  std::uint32_t h = 2166136261u;
  for (std::uint8_t c : colours) {
    h ^= c;
    h *= 16777619u;
  }
  return h;
}

[[noreturn]] void StreamFault(std::size_t at, const std::string& what) {
  throw DemoError("corrupted: call stream, byte " + std::to_string(at) + ": " + what);
}

// Needs pos < s.size() for the op byte. Signed operands go to A and B, raw unsigned ones to V;
// fields an op does not use keep their initial values, which lets CountDemoStream compare entries
// field by field.
RawEntry ReadEntry(std::string_view s, std::size_t& pos) {
  const std::size_t start = pos;
  RawEntry e;
  e.Op = static_cast<std::uint8_t>(s[pos++]);
  switch (e.Op) {
    case kOpTick:
      e.A = UnZigZag(ReadVarint(s, pos, start));
      if (e.A < -kTickSpan || e.A > kTickSpan) StreamFault(start, "a tick step is outside 32 bits");
      break;
    case kOpDelay:
    case kOpButtons:
    case kOpMouseX:
    case kOpVideo: e.A = ReadInt32(s, pos, start); break;
    case kOpSetPosition:
    case kOpHRange:
    case kOpVRange:
      e.A = ReadInt32(s, pos, start);
      e.B = ReadInt32(s, pos, start);
      break;
    case kOpKeyNo:
    case kOpKeyYes:
    case kOpShow: break;
    // Goes through an unsigned byte, so a character above 127 stays positive.
    case kOpChar: e.A = static_cast<std::int64_t>(ReadFixed(s, pos, 1, start)); break;
    case kOpDac: e.V = ReadFixed(s, pos, 4, start); break;
    case kOpSync: e.V = ReadFixed(s, pos, 8, start); break;
    case kOpQuit:
      e.A = static_cast<std::int64_t>(ReadFixed(s, pos, 1, start));
      // DescribeEntry casts A straight to DemoCall, which this range makes valid as long as
      // TickCount is the first call and ShowScreen the last.
      if (e.A < static_cast<std::int64_t>(DemoCall::TickCount) || e.A > static_cast<std::int64_t>(DemoCall::ShowScreen)) {
        StreamFault(start, "an end of the run names no call");
      }
      break;
    case kOpRun:
      e.V = ReadVarint(s, pos, start);
      // The upper bound also makes the later cast of V to a signed count harmless.
      if (e.V == 0 || e.V > static_cast<std::uint64_t>(kMaxCount)) StreamFault(start, "a repeat count is out of range");
      break;
    default: StreamFault(start, "unknown entry " + std::to_string(e.Op));
  }
  return e;
}

std::string DescribeCall(DemoCall call, std::int64_t a, std::int64_t b, std::uint64_t v) {
  std::string s = DemoCallName(call);
  switch (call) {
    case DemoCall::DelayMs:
      s += '(';
      s += std::to_string(a);
      s += ')';
      break;
    case DemoCall::SetVideoMode: {
      char buf[16];
      // The mask limits a negative mode to eight digits: -1 prints as (0xffffffff), which takes 13
      // bytes with its terminator and fits the buffer.
      std::snprintf(buf, sizeof buf, "(0x%02llx)", static_cast<unsigned long long>(a) & 0xFFFFFFFFull);
      s += buf;
      break;
    }
    case DemoCall::SetMousePosition:
    case DemoCall::SetMouseHorizontalRange:
    case DemoCall::SetMouseVerticalRange:
      s += '(';
      s += std::to_string(a);
      s += ", ";
      s += std::to_string(b);
      s += ')';
      break;
    // substr throws if Hex gives fewer than eight characters.
    case DemoCall::SetDacColours: s += "(palette " + Hex(v).substr(8) + ")"; break;
    default: break;
  }
  return s;
}

// Sync and quit entries are no calls of their own, so they are told apart before CallOfOp is
// asked.
std::string DescribeEntry(const RawEntry& e) {
  if (e.Op == kOpSync) return "a world checksum";
  if (e.Op == kOpQuit) return "the end of the run in " + std::string(DemoCallName(static_cast<DemoCall>(e.A)));
  return DescribeCall(CallOfOp(e.Op), e.A, e.B, e.V);
}

}  // namespace demo_stream

// A value outside the enumeration falls through to "?". With no default case, the compiler can
// warn about a call that has no name here.
const char* DemoCallName(DemoCall call) {
  switch (call) {
    case DemoCall::TickCount: return "TickCount";
    case DemoCall::DelayMs: return "DelayMs";
    case DemoCall::KeyAvailable: return "KeyAvailable";
    case DemoCall::ReadKeyChar: return "ReadKeyChar";
    case DemoCall::ReadMouseButtons: return "ReadMouseButtons";
    case DemoCall::ReadMouseX: return "ReadMouseX";
    case DemoCall::SetMousePosition: return "SetMousePosition";
    case DemoCall::SetMouseHorizontalRange: return "SetMouseHorizontalRange";
    case DemoCall::SetMouseVerticalRange: return "SetMouseVerticalRange";
    case DemoCall::SetVideoMode: return "SetVideoMode";
    case DemoCall::SetDacColours: return "SetDacColours";
    case DemoCall::ShowScreen: return "ShowScreen";
  }
  return "?";
}

// --- The file ---

void CountDemoStream(std::string_view s, std::int64_t* frames_out, std::int64_t* calls_out) {
  // One pass keeps two kinds of state: base, can_repeat and after_picture decide which entry may
  // come next, while the `same` group measures runs of equal calls. tick sums the steps in 64
  // bits, so it can pass the 32-bit limit and still be compared with it.
  std::int64_t frames = 0, calls = 0, tick = 0;
  RawEntry base;  // the entry a repeat count applies to
  bool can_repeat = false, after_picture = false;
  // The mouse driver's range: its start-up one until the game sets another.
  std::int64_t mouse_min = 0, mouse_max = 639;
  // The latest run of equal calls, however it is written down.
  RawEntry same;
  // The frame and call where the run began are kept, so that a refusal points at its start and not
  // at the entry that broke the limit.
  std::int64_t same_count = 0, same_frame = 0, same_call = 0;
  auto refuse = [](std::int64_t frame, std::int64_t call, const std::string& what) {
    throw DemoError("corrupted: at frame " + std::to_string(frame) + " (call " + std::to_string(call) + "): " + what);
  };
  std::size_t pos = 0;
  while (pos < s.size()) {
    const std::size_t start = pos;
    const RawEntry e = ReadEntry(s, pos);
    if (IsCallOp(e.Op)) {
      // A repeat count must not hide a long run, so both spellings add up: show, show, count 3
      // makes 1, 2, 5, and another show makes 6.
      if (same_count > 0 && e.Op == same.Op && e.A == same.A && e.B == same.B && e.V == same.V) {
        ++same_count;
      } else {
        same = e;
        same_count = 1;
        same_frame = frames;
        // calls is raised further down, so the call now being looked at is number calls + 1.
        same_call = calls + 1;
      }
    } else if (e.Op == kOpRun && can_repeat) {
      // Cannot overflow: the count so far is at most kMaxEqualRun and V at most kMaxCount.
      same_count += static_cast<std::int64_t>(e.V);
    } else {
      // A checksum or the end of the run breaks the row, so equal calls after it count from one
      // again.
      same_count = 0;
    }
    if (same_count > kMaxEqualRun) {
      refuse(same_frame, same_call,
             "more than " + std::to_string(kMaxEqualRun) + " equal " + DemoCallName(CallOfOp(same.Op)) +
                 " calls in a row, far more than any game makes");
    }
    // An answer that no platform gives, which the game would take as it is.
    switch (e.Op) {
      case kOpTick:
        // A step of zero is fine. A repeat count needs no such check of its own, because the entry
        // it repeats has already passed here.
        if (e.A < 0) refuse(frames, calls + 1, "the tick count goes back by " + std::to_string(-e.A));
        break;
      case kOpButtons:
        if (e.A < 0 || e.A > 7) {
          refuse(frames, calls + 1, "the mouse buttons " + std::to_string(e.A) + " are not a mask of three buttons");
        }
        break;
      case kOpMouseX:
        // Both ends are allowed, and the range is the one in force at this point of the stream, so
        // the order of entries matters.
        if (e.A < mouse_min || e.A > mouse_max) {
          refuse(frames, calls + 1,
                 "the mouse position " + std::to_string(e.A) + " is outside the range " + std::to_string(mouse_min) +
                     ".." + std::to_string(mouse_max) + " the game set");
        }
        break;
      case kOpHRange:
        // The ends may come in either order: (600, 20) gives the range 20..600.
        mouse_min = std::min(e.A, e.B);
        mouse_max = std::max(e.A, e.B);
        break;
      default: break;
    }
    if (e.Op == kOpRun) {
      // True at the start of the stream and after a checksum, an end of the run or another count.
      if (!can_repeat) StreamFault(start, "a repeat count follows nothing repeatable");
      const auto n = static_cast<std::int64_t>(e.V);
      // A step of zero moves nothing and would divide by zero below.
      if (base.Op == kOpTick && base.A != 0) {
        const std::int64_t step = base.A < 0 ? -base.A : base.A;
        // Dividing avoids a product that could overflow: with a step of 1000, n may be at most
        // 4294967. The exact limit on the sum is checked after the entry.
        if (n > kTickSpan / step) StreamFault(start, "the ticks leave 32 bits");
        tick += base.A * n;
      }
      calls += n;
      // The repeated entry was counted when it was read, so a picture with a count of 3 adds 1 + 3
      // frames.
      if (base.Op == kOpShow) frames += n;
      can_repeat = false;  // two counts in a row are never written
    } else if (e.Op == kOpSync) {
      // The checksum must come directly after the picture; a second one in a row is refused too,
      // since the first clears after_picture.
      if (!after_picture) StreamFault(start, "a world checksum does not follow a picture");
      can_repeat = false;
    } else if (e.Op == kOpQuit) {
      ++calls;
      // An end inside ShowScreen still counts as a frame, just as the entry itself counts as a
      // call.
      if (e.A == static_cast<std::int64_t>(DemoCall::ShowScreen)) ++frames;
      can_repeat = false;
    } else {
      ++calls;
      if (e.Op == kOpShow) ++frames;
      if (e.Op == kOpTick) tick += e.A;
      base = e;
      can_repeat = true;
    }
    // Steps back were refused above, so the sum never falls and one check after a whole repeat
    // count covers all the ticks within it.
    if (tick < std::numeric_limits<std::int32_t>::min() || tick > std::numeric_limits<std::int32_t>::max()) {
      StreamFault(start, "the ticks leave 32 bits");
    }
    // Checked after each entry, and one entry adds at most kMaxCount, so the 64-bit totals cannot
    // overflow.
    if (calls > kMaxCount || frames > kMaxCount) StreamFault(start, "too many calls");
    // After a count, base is still the entry repeated, so a row of pictures may be followed by a
    // checksum as well.
    after_picture = (e.Op == kOpShow) || (e.Op == kOpRun && base.Op == kOpShow);
  }
  if (frames_out) *frames_out = frames;
  if (calls_out) *calls_out = calls;
}

Demo ParseDemo(const std::uint8_t* bytes, std::size_t size) {
  if (size == 0) throw DemoError("not a droskelm demo (the file is empty)");
  // Compares only the bytes there are, so a file of three correct bytes is called truncated below,
  // while a foreign one is refused here.
  if (std::memcmp(bytes, kMagic, std::min(size, sizeof kMagic)) != 0) {
    throw DemoError("not a droskelm demo (the file does not start with the demo signature)");
  }
  if (size < sizeof kMagic) throw DemoError("truncated: the file ends inside the header");
  // Ten bytes cover the signature and the version. The version is judged before the full header is
  // asked for, so a file of another version gets the message about versions.
  if (size < 10) throw DemoError("truncated: the file ends inside the header");
  const auto version = static_cast<std::uint16_t>(GetFixed(bytes + 8, 2));
  if (version > kDemoVersion) {
    throw DemoError("made by a newer droskelm (demo format " + std::to_string(version) + ", this one reads " +
                    std::to_string(kDemoVersion) + "); play it with a newer droskelm");
  }
  if (version == 0) throw DemoError("corrupted: demo format version 0 does not exist");
  if (version < kDemoVersion) {
    throw DemoError("made by an older droskelm (demo format " + std::to_string(version) + ", this one reads " +
                    std::to_string(kDemoVersion) + " only); record it anew");
  }
  if (size < kFixedHeader) throw DemoError("truncated: the file ends inside the header");
  const std::uint8_t* p = bytes;
  const auto flags = GetFixed(p + 10, 2);
  Demo demo;
  demo.Seed = GetFixed(p + 12, 8);
  demo.FinalChecksum = GetFixed(p + 20, 8);
  const std::uint64_t frames = GetFixed(p + 28, 8);
  const std::uint64_t calls = GetFixed(p + 36, 8);
  const std::uint64_t stream_size = GetFixed(p + 44, 4);
  const std::uint64_t packed_size = GetFixed(p + 48, 4);
  const std::size_t sums = p[52];
  // Worked out in 64 bits, so sizes from the header cannot wrap it. With 2 checksums and 100
  // packed bytes it is 53 + 16 + 100 + 4 = 173.
  const std::uint64_t expected = kFixedHeader + 8 * sums + packed_size + kCrcBytes;
  if (size < expected) {
    throw DemoError("truncated: " + std::to_string(size) + " bytes, the header announces " + std::to_string(expected));
  }
  if (size > expected) {
    throw DemoError("corrupted: " + std::to_string(size - expected) + " unexpected bytes after the end of the demo");
  }
  // The size is known to match exactly by now, so the last four bytes are the stored CRC, which
  // does not cover itself.
  const auto crc_stored = static_cast<std::uint32_t>(GetFixed(p + size - kCrcBytes, 4));
  const auto crc = static_cast<std::uint32_t>(crc32(0L, p, static_cast<uInt>(size - kCrcBytes)));
  if (crc != crc_stored) throw DemoError("corrupted: the file checksum does not match its contents");
  // Bit 0: cut short; bits 8 to 15: the signal that ended the recording.
  if ((flags & ~std::uint64_t{0xFF01}) != 0) throw DemoError("corrupted: unknown header flags");
  demo.CutShort = (flags & 1) != 0;
  // Only bits 8 to 15 can be left after the mask check: flags of 0x0F01 mean cut short by signal
  // 15.
  demo.EndSignal = static_cast<int>(flags >> 8);
  if (!demo.CutShort && demo.EndSignal != 0) throw DemoError("corrupted: an end signal in a demo not cut short");
  // Refuses an impossible size before any inflating. The 64 leaves room for tiny streams: 10
  // packed bytes may announce up to 10464.
  if (stream_size > kMaxStreamBytes || stream_size > packed_size * kMaxDeflateRatio + 64) {
    throw DemoError("corrupted: the call stream size is impossible");
  }
  for (std::size_t i = 0; i < sums; ++i) demo.DataSums.push_back(GetFixed(p + kFixedHeader + 8 * i, 8));

  // Inflate into a buffer that grows only with output actually produced.
  z_stream z{};
  if (inflateInit(&z) != Z_OK) throw DemoError("cannot start the decompressor");
  z.next_in = const_cast<Bytef*>(p + kFixedHeader + 8 * sums);
  // Stops the input before the CRC, so the decompressor cannot take it for stream data.
  z.avail_in = static_cast<uInt>(packed_size);
  std::string& out = demo.Stream;
  int rc = Z_OK;
  while (rc == Z_OK) {
    const std::size_t have = out.size();
    // Doubles the buffer, 4096, 8192, 16384 and so on, up to one byte past the limit. Once that is
    // full, grow is 0 and the loop ends without Z_STREAM_END, which is refused below.
    const std::size_t grow = std::min<std::size_t>(std::max<std::size_t>(have, 4096), kMaxStreamBytes + 1 - have);
    if (grow == 0) break;
    out.resize(have + grow);
    // Set anew each round, because resize may have moved the buffer.
    z.next_out = reinterpret_cast<Bytef*>(out.data() + have);
    z.avail_out = static_cast<uInt>(grow);
    rc = inflate(&z, Z_NO_FLUSH);
    // Cuts off the part inflate did not fill, so that size() is the output so far.
    out.resize(have + grow - z.avail_out);
    if (rc == Z_BUF_ERROR && z.avail_in == 0) break;  // input ended early
    if (rc == Z_BUF_ERROR) rc = Z_OK;                  // more room needed
  }
  // Both are needed: the stream must reach its own end marker, and no packed bytes may be left
  // behind it.
  const bool whole = rc == Z_STREAM_END && z.avail_in == 0;
  // Comes before the throw below, which would otherwise leave zlib's state allocated.
  inflateEnd(&z);
  if (!whole || out.size() != stream_size) throw DemoError("corrupted: the call stream does not decompress");

  std::int64_t counted_frames = 0, counted_calls = 0;
  CountDemoStream(demo.Stream, &counted_frames, &counted_calls);
  if (static_cast<std::uint64_t>(counted_frames) != frames || static_cast<std::uint64_t>(counted_calls) != calls) {
    throw DemoError("corrupted: the header's frame and call counts do not match the call stream");
  }
  demo.Frames = counted_frames;
  demo.Calls = counted_calls;
  return demo;
}

std::string SerializeDemo(const Demo& demo) {
  // The same limit as in ParseDemo, so a stream too long to be read back is never written.
  if (demo.Stream.size() > kMaxStreamBytes) throw DemoError("the recording is too long for a demo file");
  // The header keeps this count in a single byte.
  if (demo.DataSums.size() > 255) throw DemoError("too many data files for a demo file");
  // compressBound gives the worst case; compress2 then puts the true length in packed_size, and
  // the string is cut to it.
  uLongf packed_size = compressBound(static_cast<uLong>(demo.Stream.size()));
  std::string packed(packed_size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packed_size,
                reinterpret_cast<const Bytef*>(demo.Stream.data()), static_cast<uLong>(demo.Stream.size()),
                Z_BEST_COMPRESSION) != Z_OK) {
    throw DemoError("cannot compress the call stream");
  }
  packed.resize(packed_size);
  std::string out(kMagic, sizeof kMagic);
  if (demo.EndSignal < 0 || demo.EndSignal > 255) throw DemoError("the end signal does not fit a demo file");
  PutFixed(out, kDemoVersion, 2);
  // The signal is written only for a demo cut short, since ParseDemo refuses one otherwise. Signal
  // 15 gives 0x0F01, stored as 01 0F.
  PutFixed(out, (demo.CutShort ? 1u : 0u) | (demo.CutShort ? static_cast<unsigned>(demo.EndSignal) << 8 : 0u), 2);
  PutFixed(out, demo.Seed, 8);
  PutFixed(out, demo.FinalChecksum, 8);
  PutFixed(out, static_cast<std::uint64_t>(demo.Frames), 8);
  PutFixed(out, static_cast<std::uint64_t>(demo.Calls), 8);
  PutFixed(out, demo.Stream.size(), 4);
  PutFixed(out, packed.size(), 4);
  PutFixed(out, demo.DataSums.size(), 1);
  for (std::uint64_t sum : demo.DataSums) PutFixed(out, sum, 8);
  out += packed;
  // Must stay the last write: the CRC covers everything in `out` up to here, header included, and
  // is worked out before PutFixed appends it.
  PutFixed(out, crc32(0L, reinterpret_cast<const Bytef*>(out.data()), static_cast<uInt>(out.size())), 4);
  return out;
}

Demo LoadDemo(const std::filesystem::path& path) {
  const std::string name = path.string();
  std::error_code ec;
  // If the size cannot be found, the early refusal is skipped and ReadRegularFile deals with the
  // path. Its errors arise outside the try block and pass on unchanged.
  const auto file_size = std::filesystem::file_size(path, ec);
  // Far beyond any real demo; refuse before reading it into memory.
  if (!ec && std::filesystem::is_regular_file(path, ec) && file_size > kMaxStreamBytes) {
    throw DemoError(name + ": not a droskelm demo (far too large)");
  }
  const std::string data = ReadRegularFile(path, "demo file", kMaxStreamBytes);
  try {
    return ParseDemo(reinterpret_cast<const std::uint8_t*>(data.data()), data.size());
  } catch (const DemoError& e) {
    throw DemoError(name + ": " + e.what());
  }
}

// Serializing comes first, so if it throws, nothing has been written or committed.
void DemoFileOutput::Write(const Demo& demo) {
  out_.Write(SerializeDemo(demo));
  out_.Commit();
}

}  // namespace dk
