/*
 * Records every call a game makes through Platform, with the answers it got, and later replays the
 * game against that record. DemoRecorder wraps a real platform and appends one entry per call to a
 * byte stream. Finish bundles the stream with the seed, counts and checksums into a Demo, which
 * SerializeDemo packs and ParseDemo unpacks. DemoPlayer then stands in for the platform: it
 * answers queries from the stream, compares requests with it, and passes pictures, palettes, modes
 * and delays to a real screen. Recorder, counter and player must agree on the entry format and on
 * what counts as a call or a picture.
 */
#include "platform/demo/demo.h"

#include "world/data_files.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <sstream>
#include <system_error>

namespace dk {

namespace {

// The file: a fixed header, the data checksums, the compressed call stream
// and a CRC-32 of everything before it. Numbers are little-endian.
constexpr char kMagic[8] = {'\x89', 'D', 'K', 'D', '\r', '\n', '\x1a', '\n'};
// 8 signature + 2 version + 2 flags + 8 seed + 8 final checksum + 8 flips + 8 calls + 4 stream
// size + 4 packed size + 1 count = 53.
constexpr std::size_t kFixedHeader = 53;  // up to and including the data checksum count
constexpr std::size_t kCrcBytes = 4;
// A stream larger than this is not a game anyone played (days of it).
constexpr std::uint64_t kMaxStreamBytes = 256u << 20;
// Deflate cannot shrink anything by more than about 1032 : 1.
constexpr std::uint64_t kMaxDeflateRatio = 1040;
// Calls in one demo at most: days of play, and a replay of a crafted file
// still ends in minutes.
constexpr std::int64_t kMaxCount = std::int64_t{1} << 36;

// Entries of the call stream: one byte, then the operands.
enum Op : std::uint8_t {
  // These values are written to demo files, so renumbering them makes existing files unreadable.
  // The call entries must stay together from kOpTick to kOpShow, because IsCallOp tests them as a
  // range. 0 is left out, so ReadEntry refuses a zero byte as unknown.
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

// Both key entries map to the same call, since the answer is part of the entry code. Checksum,
// quit and repeat entries stand for no call and fall to the default, so callers sort those out
// before relying on the result.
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

bool IsCallOp(std::uint8_t op) { return op >= kOpTick && op <= kOpShow; }

// --- Writing ---

void PutFixed(std::string& out, std::uint64_t v, int bytes) {
  // Lowest byte first whatever the machine's own byte order: 0x0102 in two bytes becomes 02 01.
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Seven bits per byte, lowest group first, with the top bit set while more follow. 300 becomes AC
// 02: the low seven bits are 0x2C, marked to 0xAC, and 300 >> 7 is 2.
void PutVarint(std::string& out, std::uint64_t v) {
  while (v >= 0x80) {
    out.push_back(static_cast<char>((v & 0x7F) | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<char>(v));
}

// Interleaves the signs so that small negative numbers also make short varints: 0, -1, 1, -2
// become 0, 1, 2, 3. The shift by 63 gives all ones for a negative value and flips every bit.
std::uint64_t ZigZag(std::int64_t v) {
  return (static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63);
}

// The inverse of ZigZag: 3 gives 1 ^ -1 = -2, and 4 gives 2 ^ 0 = 2.
std::int64_t UnZigZag(std::uint64_t v) {
  return static_cast<std::int64_t>(v >> 1) ^ -static_cast<std::int64_t>(v & 1);
}

std::string Entry1(std::uint8_t op) { return std::string(1, static_cast<char>(op)); }

std::string EntryZ(std::uint8_t op, std::int64_t a) {
  std::string s = Entry1(op);
  PutVarint(s, ZigZag(a));
  return s;
}

std::string EntryZZ(std::uint8_t op, std::int64_t a, std::int64_t b) {
  std::string s = EntryZ(op, a);
  PutVarint(s, ZigZag(b));
  return s;
}

// Recorder and player both reduce a palette through this function, so four bytes in the stream are
// enough to notice a changed palette. The colours themselves cannot be got back from the demo.
std::uint32_t PaletteHash(const DacColours& colours) {
  std::uint32_t h = 2166136261u;
  for (std::uint8_t c : colours) {
    h ^= c;
    h *= 16777619u;
  }
  return h;
}

// --- Reading ---

struct RawEntry {
  // Fields an entry does not use stay 0. DemoPlayer::Take relies on this when it compares all
  // three with a request that leaves the same ones at 0.
  std::uint8_t Op = 0;
  std::int64_t A = 0, B = 0;
  std::uint64_t V = 0;
};

// The offset is that of the entry's first byte where a caller passes its start, not of the byte
// inside it that failed.
[[noreturn]] void StreamFault(std::size_t at, const std::string& what) {
  throw DemoError("corrupted: call stream, byte " + std::to_string(at) + ": " + what);
}

// Moves pos past the number; start only serves the message.
std::uint64_t ReadVarint(std::string_view s, std::size_t& pos, std::size_t start) {
  std::uint64_t v = 0;
  for (int i = 0; i < 10; ++i) {
    if (pos >= s.size()) StreamFault(start, "the entry is cut off");
    const auto byte = static_cast<std::uint8_t>(s[pos++]);
    // Nine bytes hold 63 bits, so the tenth may add just bit 63. A larger value there would
    // overflow 64 bits or announce an eleventh byte.
    if (i == 9 && byte > 1) StreamFault(start, "a number is too long");
    v |= static_cast<std::uint64_t>(byte & 0x7F) << (7 * i);
    if ((byte & 0x80) == 0) return v;
  }
  StreamFault(start, "a number is too long");
}

// The value stays 64 bits wide so that it fits RawEntry, but it is known to lie within 32 bits,
// which lets the player narrow it without loss.
std::int64_t ReadInt32(std::string_view s, std::size_t& pos, std::size_t start) {
  const std::int64_t v = UnZigZag(ReadVarint(s, pos, start));
  if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max()) {
    StreamFault(start, "a value is outside 32 bits");
  }
  return v;
}

std::uint64_t ReadFixed(std::string_view s, std::size_t& pos, int bytes, std::size_t start) {
  // pos never passes the end of s, so the subtraction cannot wrap below zero.
  if (s.size() - pos < static_cast<std::size_t>(bytes)) StreamFault(start, "the entry is cut off");
  std::uint64_t v = 0;
  // The step through uint8_t keeps a byte of 0x80 or more from being sign-extended where char is
  // signed.
  for (int i = 0; i < bytes; ++i) v |= static_cast<std::uint64_t>(static_cast<std::uint8_t>(s[pos++])) << (8 * i);
  return v;
}

// The largest distance between two 32-bit answers: 2147483647 - (-2147483648) = 4294967295. A
// single step may therefore need more than 32 bits.
constexpr std::int64_t kTickSpan = (std::int64_t{1} << 32) - 1;

// Reads one entry and moves pos behind it. The caller must make sure that pos is inside s, since
// the first byte is taken without a test. Only the entry itself is checked here; whether it may
// stand at this place is up to CountDemoStream and DemoPlayer::Fill.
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
    case kOpChar: e.A = static_cast<std::int64_t>(ReadFixed(s, pos, 1, start)); break;
    case kOpDac: e.V = ReadFixed(s, pos, 4, start); break;
    case kOpSync: e.V = ReadFixed(s, pos, 8, start); break;
    case kOpQuit:
      e.A = static_cast<std::int64_t>(ReadFixed(s, pos, 1, start));
      // Checked here because DescribeEntry later casts this byte to DemoCall.
      if (e.A < static_cast<std::int64_t>(DemoCall::TickCount) || e.A > static_cast<std::int64_t>(DemoCall::ShowScreen)) {
        StreamFault(start, "an end of the run names no call");
      }
      break;
    case kOpRun:
      e.V = ReadVarint(s, pos, start);
      // The upper limit also makes the later conversion to a signed count lossless. Zero is
      // refused because the recorder writes a count only when there is something to repeat.
      if (e.V == 0 || e.V > static_cast<std::uint64_t>(kMaxCount)) StreamFault(start, "a repeat count is out of range");
      break;
    default: StreamFault(start, "unknown entry " + std::to_string(e.Op));
  }
  return e;
}

// Does no bounds check: ParseDemo compares the size with what it is about to read first.
std::uint64_t GetFixed(const std::uint8_t* p, int bytes) {
  std::uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= static_cast<std::uint64_t>(p[i]) << (8 * i);
  return v;
}

std::string Hex(std::uint64_t v) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
  return buf;
}

// Requests are shown with their arguments, queries by name alone, as they have none. Both sides of
// a desync message come through here, so the two can be compared by eye.
std::string DescribeCall(DemoCall call, std::int64_t a, std::int64_t b, std::uint64_t v) {
  std::string s = DemoCallName(call);
  switch (call) {
    case DemoCall::DelayMs: s += "(" + std::to_string(a) + ")"; break;
    case DemoCall::SetVideoMode: {
      char buf[16];
      // The mask keeps a negative mode to 32 bits: -1 prints as 0xffffffff rather than sixteen
      // digits.
      std::snprintf(buf, sizeof buf, "(0x%02llx)", static_cast<unsigned long long>(a) & 0xFFFFFFFFull);
      s += buf;
      break;
    }
    case DemoCall::SetMousePosition:
    case DemoCall::SetMouseHorizontalRange:
    case DemoCall::SetMouseVerticalRange: s += "(" + std::to_string(a) + ", " + std::to_string(b) + ")"; break;
    // Hex gives sixteen digits, and the hash fills only the lower eight, so the leading eight
    // zeros are cut.
    case DemoCall::SetDacColours: s += "(palette " + Hex(v).substr(8) + ")"; break;
    default: break;
  }
  return s;
}

// Checksum and quit entries must be handled first, because CallOfOp has no call for them.
std::string DescribeEntry(const RawEntry& e) {
  if (e.Op == kOpSync) return "a world checksum";
  if (e.Op == kOpQuit) return "the end of the run in " + std::string(DemoCallName(static_cast<DemoCall>(e.A)));
  return DescribeCall(CallOfOp(e.Op), e.A, e.B, e.V);
}

}  // namespace

// The names serve messages only; the file holds the numeric value. A value outside the enumeration
// gives "?".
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

void CountDemoStream(std::string_view s, std::int64_t* flips_out, std::int64_t* calls_out) {
  // Walks the whole stream once, checks that the entries stand in an allowed order and adds up
  // what they amount to. A picture entry followed by a repeat count of 3 adds 4 to both flips and
  // calls. The tick is summed from 0 to prove that every answer fits 32 bits.
  std::int64_t flips = 0, calls = 0, tick = 0;
  RawEntry base;  // the entry a repeat count applies to
  bool can_repeat = false, after_picture = false;
  std::size_t pos = 0;
  while (pos < s.size()) {
    const std::size_t start = pos;
    const RawEntry e = ReadEntry(s, pos);
    if (e.Op == kOpRun) {
      if (!can_repeat) StreamFault(start, "a repeat count follows nothing repeatable");
      const auto n = static_cast<std::int64_t>(e.V);
      // Testing n by division first keeps base.A * n within 2^32 - 1 either way, so the 64-bit
      // product cannot overflow. The steps of one run all go the same way, so checking the tick at
      // its end covers the answers between.
      if (base.Op == kOpTick && base.A != 0) {
        const std::int64_t step = base.A < 0 ? -base.A : base.A;
        if (n > kTickSpan / step) StreamFault(start, "the ticks leave 32 bits");
        tick += base.A * n;
      }
      calls += n;
      if (base.Op == kOpShow) flips += n;
      can_repeat = false;  // two counts in a row are never written
    } else if (e.Op == kOpSync) {
      // The player looks for a checksum only right after a picture; anywhere else it would be
      // taken for a wrong call.
      if (!after_picture) StreamFault(start, "a world checksum does not follow a picture");
      can_repeat = false;
    } else if (e.Op == kOpQuit) {
      // The call that ended the run counts as made, and as a picture if it was ShowScreen, just as
      // DemoRecorder::Pass counts it.
      ++calls;
      if (e.A == static_cast<std::int64_t>(DemoCall::ShowScreen)) ++flips;
      can_repeat = false;
    } else {
      ++calls;
      if (e.Op == kOpShow) ++flips;
      if (e.Op == kOpTick) tick += e.A;
      base = e;
      can_repeat = true;
    }
    if (tick < std::numeric_limits<std::int32_t>::min() || tick > std::numeric_limits<std::int32_t>::max()) {
      StreamFault(start, "the ticks leave 32 bits");
    }
    // Tested after every entry, so each total starts below the limit and gains at most another
    // limit's worth, far from overflowing 64 bits.
    if (calls > kMaxCount || flips > kMaxCount) StreamFault(start, "too many calls");
    // A repeat count keeps the state of the entry it repeats, so a checksum may also follow a run
    // of pictures.
    after_picture = (e.Op == kOpShow) || (e.Op == kOpRun && base.Op == kOpShow);
  }
  // Either pointer may be null when the caller does not want that total.
  if (flips_out) *flips_out = flips;
  if (calls_out) *calls_out = calls;
}

// The checks run from the outside in, so that the message names the real cause: signature,
// version, length, file checksum, and only then the contents. Throws DemoError on the first
// failure.
Demo ParseDemo(const std::uint8_t* bytes, std::size_t size) {
  if (size == 0) throw DemoError("not a droskelm demo (the file is empty)");
  // Compares only as many bytes as there are, so a file cut inside the signature is reported as
  // truncated and not as something foreign.
  if (std::memcmp(bytes, kMagic, std::min(size, sizeof kMagic)) != 0) {
    throw DemoError("not a droskelm demo (the file does not start with the demo signature)");
  }
  if (size < sizeof kMagic) throw DemoError("truncated: the file ends inside the header");
  if (size < 10) throw DemoError("truncated: the file ends inside the header");
  const auto version = static_cast<std::uint16_t>(GetFixed(bytes + 8, 2));
  // Decided before anything behind the version is read, because a newer format may lay out the
  // rest differently.
  if (version > kDemoVersion) {
    throw DemoError("made by a newer droskelm (demo format " + std::to_string(version) + ", this one reads " +
                    std::to_string(kDemoVersion) + "); play it with a newer droskelm");
  }
  if (version == 0) throw DemoError("corrupted: demo format version 0 does not exist");
  if (size < kFixedHeader) throw DemoError("truncated: the file ends inside the header");
  const std::uint8_t* p = bytes;
  const auto flags = GetFixed(p + 10, 2);
  Demo demo;
  demo.Seed = GetFixed(p + 12, 8);
  demo.FinalChecksum = GetFixed(p + 20, 8);
  const std::uint64_t flips = GetFixed(p + 28, 8);
  const std::uint64_t calls = GetFixed(p + 36, 8);
  const std::uint64_t stream_size = GetFixed(p + 44, 4);
  const std::uint64_t packed_size = GetFixed(p + 48, 4);
  const std::size_t sums = p[52];
  // With 2 data checksums and 100 packed bytes this is 53 + 16 + 100 + 4 = 173. The size must
  // match exactly; after that every offset used below lies inside the file.
  const std::uint64_t expected = kFixedHeader + 8 * sums + packed_size + kCrcBytes;
  if (size < expected) {
    throw DemoError("truncated: " + std::to_string(size) + " bytes, the header announces " + std::to_string(expected));
  }
  if (size > expected) {
    throw DemoError("corrupted: " + std::to_string(size - expected) + " unexpected bytes after the end of the demo");
  }
  const auto crc_stored = static_cast<std::uint32_t>(GetFixed(p + size - kCrcBytes, 4));
  const auto crc = static_cast<std::uint32_t>(crc32(0L, p, static_cast<uInt>(size - kCrcBytes)));
  if (crc != crc_stored) throw DemoError("corrupted: the file checksum does not match its contents");
  if (flags != 0) throw DemoError("corrupted: unknown header flags");
  // Refuses an impossible announcement before unpacking. The extra 64 leaves room for tiny
  // streams: 10 packed bytes may announce at most 10 * 1040 + 64 = 10464.
  if (stream_size > kMaxStreamBytes || stream_size > packed_size * kMaxDeflateRatio + 64) {
    throw DemoError("corrupted: the call stream size is impossible");
  }
  for (std::size_t i = 0; i < sums; ++i) demo.DataSums.push_back(GetFixed(p + kFixedHeader + 8 * i, 8));

  // Inflate into a buffer that grows only with output actually produced.
  z_stream z{};
  if (inflateInit(&z) != Z_OK) throw DemoError("cannot start the decompressor");
  // zlib's input pointer is not const by default, though inflate only reads through it.
  z.next_in = const_cast<Bytef*>(p + kFixedHeader + 8 * sums);
  z.avail_in = static_cast<uInt>(packed_size);
  std::string& out = demo.Stream;
  int rc = Z_OK;
  while (rc == Z_OK) {
    const std::size_t have = out.size();
    // The buffer doubles from 4096 on. The cap lets it reach one byte past the limit, and once
    // that byte is filled grow is 0 and the loop ends without Z_STREAM_END, which rejects the
    // stream.
    const std::size_t grow = std::min<std::size_t>(std::max<std::size_t>(have, 4096), kMaxStreamBytes + 1 - have);
    if (grow == 0) break;
    out.resize(have + grow);
    z.next_out = reinterpret_cast<Bytef*>(out.data() + have);
    z.avail_out = static_cast<uInt>(grow);
    rc = inflate(&z, Z_NO_FLUSH);
    // Cuts off the part inflate did not fill, so that out.size() is the true output length for the
    // next round and the final test.
    out.resize(have + grow - z.avail_out);
    if (rc == Z_BUF_ERROR && z.avail_in == 0) break;  // input ended early
    if (rc == Z_BUF_ERROR) rc = Z_OK;                  // more room needed
  }
  // The stream must end properly and use up the packed bytes; leftover input means packed_size is
  // wrong.
  const bool whole = rc == Z_STREAM_END && z.avail_in == 0;
  inflateEnd(&z);
  if (!whole || out.size() != stream_size) throw DemoError("corrupted: the call stream does not decompress");

  std::int64_t counted_flips = 0, counted_calls = 0;
  // Also the check of the stream's structure, which throws by itself. The header's totals are then
  // compared, since DemoPlayer::Finish works out the calls left from them.
  CountDemoStream(demo.Stream, &counted_flips, &counted_calls);
  if (static_cast<std::uint64_t>(counted_flips) != flips || static_cast<std::uint64_t>(counted_calls) != calls) {
    throw DemoError("corrupted: the header's picture and call counts do not match the call stream");
  }
  demo.Flips = counted_flips;
  demo.Calls = counted_calls;
  return demo;
}

// The field order and widths must mirror ParseDemo exactly. Flips and Calls are written as given,
// so they have to match the stream or the result will not load.
std::string SerializeDemo(const Demo& demo) {
  if (demo.Stream.size() > kMaxStreamBytes) throw DemoError("the recording is too long for a demo file");
  // The count is stored in a single byte.
  if (demo.DataSums.size() > 255) throw DemoError("too many data files for a demo file");
  uLongf packed_size = compressBound(static_cast<uLong>(demo.Stream.size()));
  std::string packed(packed_size, '\0');
  // packed_size goes in as the capacity and comes back as the length used, hence the resize after
  // it.
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packed_size,
                reinterpret_cast<const Bytef*>(demo.Stream.data()), static_cast<uLong>(demo.Stream.size()),
                Z_BEST_COMPRESSION) != Z_OK) {
    throw DemoError("cannot compress the call stream");
  }
  packed.resize(packed_size);
  std::string out(kMagic, sizeof kMagic);
  PutFixed(out, kDemoVersion, 2);
  // The flags; ParseDemo refuses anything but 0.
  PutFixed(out, 0, 2);
  PutFixed(out, demo.Seed, 8);
  PutFixed(out, demo.FinalChecksum, 8);
  PutFixed(out, static_cast<std::uint64_t>(demo.Flips), 8);
  PutFixed(out, static_cast<std::uint64_t>(demo.Calls), 8);
  PutFixed(out, demo.Stream.size(), 4);
  PutFixed(out, packed.size(), 4);
  PutFixed(out, demo.DataSums.size(), 1);
  for (std::uint64_t sum : demo.DataSums) PutFixed(out, sum, 8);
  out += packed;
  // Must come last, as it covers everything written so far. The checksum is computed before
  // PutFixed appends to the same string.
  PutFixed(out, crc32(0L, reinterpret_cast<const Bytef*>(out.data()), static_cast<uInt>(out.size())), 4);
  return out;
}

Demo LoadDemo(const std::filesystem::path& path) {
  const std::string name = path.string();
  std::error_code ec;
  const auto file_size = std::filesystem::file_size(path, ec);
  // Far beyond any real demo; refuse before reading it into memory.
  if (!ec && std::filesystem::is_regular_file(path, ec) && file_size > kMaxStreamBytes) {
    throw DemoError(name + ": not a droskelm demo (far too large)");
  }
  std::string data;
  try {
    data = ReadRegularFile(path, "demo file");
  } catch (const LoadError& e) {
    // Turned into DemoError so that callers have one type to catch for a bad demo.
    throw DemoError(e.what());
  }
  try {
    return ParseDemo(reinterpret_cast<const std::uint8_t*>(data.data()), data.size());
  } catch (const DemoError& e) {
    throw DemoError(name + ": " + e.what());
  }
}

void SaveDemo(const std::filesystem::path& path, const Demo& demo) {
  // Serialized before the file is opened, because opening truncates it: a demo that cannot be
  // written leaves an existing file as it was.
  const std::string bytes = SerializeDemo(demo);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (out) out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing writes out what is still buffered and can fail itself, so the stream is tested only
  // afterwards.
  out.close();
  if (!out) throw DemoError(path.string() + ": cannot write the demo file");
}

// --- Recording ---

DemoRecorder::DemoRecorder(Platform& inner, std::uint64_t seed, std::vector<std::uint64_t> data_sums)
    : inner_(inner), seed_(seed), data_sums_(std::move(data_sums)) {}

// An interval of 0 or less selects the default, which keeps the divisor in ShowScreen positive. An
// empty function turns the checks off.
void DemoRecorder::SetSyncChecksum(std::function<std::uint64_t()> checksum, std::int64_t interval) {
  sync_ = std::move(checksum);
  sync_interval_ = interval > 0 ? interval : kDemoSyncInterval;
}

// run_ counts the repeats after the first occurrence, which is already in the stream. Three "no
// key" answers become 3, 16, 2: the entry, kOpRun and two more.
void DemoRecorder::FlushRun() {
  if (run_ > 0) {
    stream_.push_back(static_cast<char>(kOpRun));
    PutVarint(stream_, run_);
    run_ = 0;
  }
}

// Compares encoded bytes, so calls merge only if their arguments or answers are equal too. A
// checksum or quit entry is never merged and ends the run before it.
void DemoRecorder::Put(const std::string& entry, bool repeatable) {
  if (repeatable && last_repeatable_ && entry == last_) {
    ++run_;
    return;
  }
  FlushRun();
  stream_ += entry;
  last_ = entry;
  last_repeatable_ = repeatable;
}

// Runs the wrapped call. When the wrapped platform ends the run during it
// (window closed, frame limit), that is written down in place of the call, so
// a replay ends at the same call.
template <typename F>
auto DemoRecorder::Pass(DemoCall call, F&& f) -> decltype(f()) {
  try {
    // Counted before the call, so that one which ends the run is included.
    ++calls_;
    return f();
  } catch (const PlatformQuit&) {
    std::string entry = Entry1(kOpQuit);
    entry.push_back(static_cast<char>(call));
    Put(entry, false);
    // The exception skips the count in ShowScreen, so the picture is counted here.
    if (call == DemoCall::ShowScreen) ++flips_;
    throw;
  }
}

std::int32_t DemoRecorder::TickCount() {
  const std::int32_t tick = Pass(DemoCall::TickCount, [&] { return inner_.TickCount(); });
  // Storing the step instead of the tick lets repeated polls merge: after a first answer of 100,
  // the answers 100, 100, 118 give steps 0, 0, 18. The subtraction is 64 bits wide because two
  // 32-bit ticks can lie further apart than 32 bits hold.
  Put(EntryZ(kOpTick, static_cast<std::int64_t>(tick) - last_tick_), true);
  last_tick_ = tick;
  return tick;
}

void DemoRecorder::DelayMs(std::int32_t ms) {
  Pass(DemoCall::DelayMs, [&] { inner_.DelayMs(ms); });
  // Written only after the wrapped call returns; if that call quits, Pass has already stored the
  // quit entry in its place. The other methods keep the same order.
  Put(EntryZ(kOpDelay, ms), true);
}

bool DemoRecorder::KeyAvailable() {
  const bool available = Pass(DemoCall::KeyAvailable, [&] { return inner_.KeyAvailable(); });
  Put(Entry1(available ? kOpKeyYes : kOpKeyNo), true);
  return available;
}

std::uint8_t DemoRecorder::ReadKeyChar() {
  const std::uint8_t c = Pass(DemoCall::ReadKeyChar, [&] { return inner_.ReadKeyChar(); });
  std::string entry = Entry1(kOpChar);
  entry.push_back(static_cast<char>(c));
  Put(entry, true);
  return c;
}

std::int32_t DemoRecorder::ReadMouseButtons() {
  const std::int32_t b = Pass(DemoCall::ReadMouseButtons, [&] { return inner_.ReadMouseButtons(); });
  Put(EntryZ(kOpButtons, b), true);
  return b;
}

std::int32_t DemoRecorder::ReadMouseX() {
  const std::int32_t x = Pass(DemoCall::ReadMouseX, [&] { return inner_.ReadMouseX(); });
  Put(EntryZ(kOpMouseX, x), true);
  return x;
}

void DemoRecorder::SetMousePosition(std::int32_t x, std::int32_t y) {
  Pass(DemoCall::SetMousePosition, [&] { inner_.SetMousePosition(x, y); });
  Put(EntryZZ(kOpSetPosition, x, y), true);
}

void DemoRecorder::SetMouseHorizontalRange(std::int32_t min, std::int32_t max) {
  Pass(DemoCall::SetMouseHorizontalRange, [&] { inner_.SetMouseHorizontalRange(min, max); });
  Put(EntryZZ(kOpHRange, min, max), true);
}

void DemoRecorder::SetMouseVerticalRange(std::int32_t min, std::int32_t max) {
  Pass(DemoCall::SetMouseVerticalRange, [&] { inner_.SetMouseVerticalRange(min, max); });
  Put(EntryZZ(kOpVRange, min, max), true);
}

void DemoRecorder::SetVideoMode(std::int32_t mode) {
  Pass(DemoCall::SetVideoMode, [&] { inner_.SetVideoMode(mode); });
  Put(EntryZ(kOpVideo, mode), true);
}

void DemoRecorder::SetDacColours(const DacColours& colours) {
  Pass(DemoCall::SetDacColours, [&] { inner_.SetDacColours(colours); });
  std::string entry = Entry1(kOpDac);
  PutFixed(entry, PaletteHash(colours), 4);
  Put(entry, true);
}

void DemoRecorder::ShowScreen(const std::uint8_t* pixels) {
  Pass(DemoCall::ShowScreen, [&] { inner_.ShowScreen(pixels); });
  ++flips_;
  Put(Entry1(kOpShow), true);
  // Taken after the count went up, so an interval of 100 gives checks at pictures 100, 200 and so
  // on. The checksum entry has to follow its picture directly, where CheckSync looks for it.
  if (sync_ && flips_ % sync_interval_ == 0) {
    std::string entry = Entry1(kOpSync);
    PutFixed(entry, sync_(), 8);
    Put(entry, false);
  }
}

Demo DemoRecorder::Finish(std::uint64_t final_checksum) {
  // Without this the repeats still held in run_ would be missing from the stream.
  FlushRun();
  // Forgetting the last entry makes any later call start a new one, rather than count as a repeat
  // of an entry already handed out.
  last_.clear();
  last_repeatable_ = false;
  Demo demo;
  demo.Seed = seed_;
  demo.DataSums = data_sums_;
  demo.FinalChecksum = final_checksum;
  demo.Flips = flips_;
  demo.Calls = calls_;
  demo.Stream = stream_;
  return demo;
}

// --- Playback ---

DemoPlayer::DemoPlayer(const Demo& demo, Platform& screen, DemoPlayerOptions options)
    : demo_(demo), screen_(screen), options_(std::move(options)), stream_(demo_.Stream) {}

void DemoPlayer::SetSyncChecksum(std::function<std::uint64_t()> checksum) { sync_ = std::move(checksum); }

// Makes cur_ the next recorded entry, unless the stream has ended.
bool DemoPlayer::Fill() {
  // A one-entry look-ahead: calling this again without consuming cur_ changes nothing. Consumers
  // clear have_cur_ but leave cur_ itself alone, since a repeat hands out the same values again.
  if (have_cur_) return true;
  if (repeats_left_ > 0) {
    --repeats_left_;
    have_cur_ = true;
    return true;
  }
  if (pos_ >= stream_.size()) return false;
  const RawEntry e = ReadEntry(stream_, pos_);
  if (e.Op == kOpRun) StreamFault(pos_, "a repeat count follows nothing repeatable");
  cur_ = Entry{e.Op, e.A, e.B, e.V};
  // The count is read together with its entry, so a picture followed by a count of 3 is handed out
  // four times. A count behind a checksum or quit entry is left in place and refused by the next
  // Fill.
  if (pos_ < stream_.size() && static_cast<std::uint8_t>(stream_[pos_]) == kOpRun && e.Op != kOpSync &&
      e.Op != kOpQuit) {
    repeats_left_ = ReadEntry(stream_, pos_).V;
  }
  have_cur_ = true;
  return true;
}

// Looks ahead without consuming anything, but can throw when the next entry is damaged.
bool DemoPlayer::AtEnd() { return !Fill(); }

// `call_done`: the desync was found after the call just made, not in the next one.
void DemoPlayer::Desync(const std::string& what, bool call_done) {
  // Kept as well as thrown, so that Finish can report the same failure again.
  failed_ = true;
  failure_flip_ = flips_;
  failure_ = options_.Name + ": desync at flip " + std::to_string(flips_) + " (call " +
             std::to_string(call_done ? calls_ : calls_ + 1) + "): " + what;
  throw DemoDesync(flips_, failure_);
}

// Takes the next recorded entry for `call`, with the request's arguments
// `a`, `b`, `v` to compare, and leaves its answer in answer_*. When the
// recorded run ended in this call, quit_pending_ is set: the caller does the
// call's side effects, then EndIfQuit ends the run the same way.
void DemoPlayer::Take(DemoCall call, std::int64_t a, std::int64_t b, std::uint64_t v) {
  // Only a desync needs the words.
  auto asked = [&] { return DescribeCall(call, a, b, v); };
  if (!Fill()) Desync("the game called " + asked() + " after the end of the demo");
  const Entry e = cur_;
  const RawEntry raw{e.Op, e.A, e.B, e.V};
  if (e.Op == kOpQuit) {
    // A quit entry stores only which call it was, so the arguments cannot be compared here.
    if (e.A != static_cast<std::int64_t>(call)) {
      Desync("the game called " + asked() + ", the demo holds " + DescribeEntry(raw) + " next");
    }
    have_cur_ = false;
    ++calls_;
    quit_pending_ = true;
    return;
  }
  // A checksum entry also ends up here, because only CheckSync may consume one.
  if (!IsCallOp(e.Op) || CallOfOp(e.Op) != call) {
    Desync("the game called " + asked() + ", the demo holds " + DescribeEntry(raw) + " next");
  }
  // Only requests are compared. For a query the same fields hold the recorded answer, such as a
  // tick step of 18, which the 0 passed by the caller would not match.
  const bool is_request = call == DemoCall::DelayMs || call == DemoCall::SetMousePosition ||
                          call == DemoCall::SetMouseHorizontalRange || call == DemoCall::SetMouseVerticalRange ||
                          call == DemoCall::SetVideoMode || call == DemoCall::SetDacColours;
  if (is_request && (e.A != a || e.B != b || e.V != v)) {
    Desync("the game called " + asked() + ", the demo holds " + DescribeEntry(raw) + " next");
  }
  switch (e.Op) {
    case kOpTick: {
      // Undoes the recorder's step by adding it to the last answer, in 64 bits so that the range
      // can be tested before narrowing.
      const std::int64_t tick = static_cast<std::int64_t>(tick_) + e.A;
      if (tick < std::numeric_limits<std::int32_t>::min() || tick > std::numeric_limits<std::int32_t>::max()) {
        throw DemoError(options_.Name + ": corrupted: the ticks leave 32 bits");
      }
      tick_ = static_cast<std::int32_t>(tick);
      break;
    }
    case kOpKeyNo: answer_key_ = false; break;
    case kOpKeyYes: answer_key_ = true; break;
    case kOpChar: answer_char_ = static_cast<std::uint8_t>(e.A); break;
    case kOpButtons:
    case kOpMouseX: answer_value_ = static_cast<std::int32_t>(e.A); break;
    default: break;
  }
  have_cur_ = false;
  ++calls_;
}

template <typename F>
void DemoPlayer::ToScreen(F&& f) {
  // Every call on the real screen goes through here, so a quit by the viewer sets stopped_. The
  // quit replayed by EndIfQuit does not, and Finish still judges that run in full.
  try {
    f();
  } catch (const PlatformQuit&) {
    // The person watching closed the window: the replay stops here.
    stopped_ = true;
    throw;
  }
}

void DemoPlayer::EndIfQuit() {
  // Cleared before the throw so that one recorded quit ends the run once.
  if (quit_pending_) {
    quit_pending_ = false;
    throw PlatformQuit(0);
  }
}

void DemoPlayer::PaceTo(std::int32_t tick) {
  // Longer idle stretches than this (a minute) are cut short.
  constexpr std::int64_t kMaxWaitTicks = 1093;
  ToScreen([&] {
    // Compares the time passed on the screen with the ticks passed in the demo, each from its own
    // base. The first call only sets the bases. A replay that is behind returns at once and so
    // catches up.
    const std::int32_t now = screen_.TickCount();
    if (!paced_) {
      paced_ = true;
      pace_screen_base_ = now;
      pace_demo_base_ = tick;
      return;
    }
    const std::int64_t target = static_cast<std::int64_t>(tick) - pace_demo_base_;
    std::int64_t elapsed = static_cast<std::int64_t>(now) - pace_screen_base_;
    // Moves the screen base back so that just the maximum is left to wait. With target 5000 and
    // elapsed 100, elapsed becomes 3907 and the wait is 1093 ticks; later ticks are paced from the
    // moved base.
    if (target - elapsed > kMaxWaitTicks) {
      pace_screen_base_ = static_cast<std::int32_t>(static_cast<std::int64_t>(now) - target + kMaxWaitTicks);
      elapsed = target - kMaxWaitTicks;
    }
    while (elapsed < target) {
      screen_.DelayMs(1);
      elapsed = static_cast<std::int64_t>(screen_.TickCount()) - pace_screen_base_;
    }
  });
}

void DemoPlayer::CheckSync() {
  // Most pictures may have no checksum behind them; the entry looked at then stays for the next
  // call.
  if (!Fill() || cur_.Op != kOpSync) return;
  const std::uint64_t recorded = cur_.V;
  // Consumed even when no checksum function is set, since the next Take would otherwise stumble
  // over it.
  have_cur_ = false;
  if (sync_ && sync_() != recorded) {
    std::string what = "the world differs from the recording";
    if (last_sync_flip_ >= 0) {
      what += " (it still agreed at flip " + std::to_string(last_sync_flip_) + ")";
    } else {
      what += " (at the first check)";
    }
    Desync(what, true);
  }
  last_sync_flip_ = flips_;
}

std::int32_t DemoPlayer::TickCount() {
  // With Passive() true nothing is taken from the recording and the last replayed tick is
  // repeated. The other queries then answer false or 0.
  if (Passive()) return tick_;
  Take(DemoCall::TickCount);
  // Before pacing, because a call in which the recorded run ended has no answer to wait for.
  EndIfQuit();
  if (options_.Pace) PaceTo(tick_);
  return tick_;
}

void DemoPlayer::DelayMs(std::int32_t ms) {
  if (!Passive()) Take(DemoCall::DelayMs, ms);
  // The screen is served even when Passive() is true, and before a recorded quit takes effect, so
  // the viewer sees what the request did. SetVideoMode and SetDacColours work the same way.
  ToScreen([&] { screen_.DelayMs(ms); });
  EndIfQuit();
}

bool DemoPlayer::KeyAvailable() {
  if (Passive()) return false;
  Take(DemoCall::KeyAvailable);
  EndIfQuit();
  return answer_key_;
}

std::uint8_t DemoPlayer::ReadKeyChar() {
  if (Passive()) return 0;
  Take(DemoCall::ReadKeyChar);
  EndIfQuit();
  return answer_char_;
}

std::int32_t DemoPlayer::ReadMouseButtons() {
  if (Passive()) return 0;
  Take(DemoCall::ReadMouseButtons);
  EndIfQuit();
  return answer_value_;
}

std::int32_t DemoPlayer::ReadMouseX() {
  if (Passive()) return 0;
  Take(DemoCall::ReadMouseX);
  EndIfQuit();
  return answer_value_;
}

// The mouse requests are checked but not passed on: the screen's mouse is
// not the game's during a replay.
void DemoPlayer::SetMousePosition(std::int32_t x, std::int32_t y) {
  if (Passive()) return;
  Take(DemoCall::SetMousePosition, x, y);
  EndIfQuit();
}

void DemoPlayer::SetMouseHorizontalRange(std::int32_t min, std::int32_t max) {
  if (Passive()) return;
  Take(DemoCall::SetMouseHorizontalRange, min, max);
  EndIfQuit();
}

void DemoPlayer::SetMouseVerticalRange(std::int32_t min, std::int32_t max) {
  if (Passive()) return;
  Take(DemoCall::SetMouseVerticalRange, min, max);
  EndIfQuit();
}

void DemoPlayer::SetVideoMode(std::int32_t mode) {
  if (!Passive()) Take(DemoCall::SetVideoMode, mode);
  ToScreen([&] { screen_.SetVideoMode(mode); });
  EndIfQuit();
}

void DemoPlayer::SetDacColours(const DacColours& colours) {
  // The zeros match the unused A and B of a palette entry; only the hash is compared.
  if (!Passive()) Take(DemoCall::SetDacColours, 0, 0, PaletteHash(colours));
  ToScreen([&] { screen_.SetDacColours(colours); });
  EndIfQuit();
}

void DemoPlayer::ShowScreen(const std::uint8_t* pixels) {
  if (Passive()) {
    ToScreen([&] { screen_.ShowScreen(pixels); });
    return;
  }
  Take(DemoCall::ShowScreen);
  ToScreen([&] { screen_.ShowScreen(pixels); });
  // Counted before EndIfQuit, as the recorder also counts a picture during which the run ended.
  // CheckSync follows because no checksum is recorded behind such a quit.
  ++flips_;
  EndIfQuit();
  CheckSync();
  if (options_.Pace) {
    // The game's key calls are answered from the recording, so the viewer's keys are drained here.
    // Escape (27) stops the replay, and throwing inside ToScreen marks it as stopped just like a
    // closed window.
    ToScreen([&] {
      while (screen_.KeyAvailable()) {
        if (screen_.ReadKeyChar() == 27) throw PlatformQuit(0);
      }
    });
  }
  // 0 or less means no limit. This comes after CheckSync, so the last picture shown is still
  // compared, and stopped_ is set by hand because the throw does not pass through ToScreen.
  if (options_.MaxFlips > 0 && flips_ >= options_.MaxFlips) {
    stopped_ = true;
    throw PlatformQuit(0);
  }
}

void DemoPlayer::Finish(std::uint64_t final_checksum) {
  // A replay cut short by the viewer or by MaxFlips has no complete end state to compare.
  if (stopped_) return;
  // Throws the first failure again, in case it was caught on the way here.
  if (failed_) throw DemoDesync(failure_flip_, failure_);
  if (Fill()) {
    // Every recorded call that was not made.
    std::int64_t left = demo_.Calls - calls_;
    // The difference can be 0 when the entry left over is a checksum, which is no call.
    if (left < 1) left = 1;
    Desync("the game ended, the demo holds " + std::to_string(left) + " more call" + (left == 1 ? "" : "s") +
           " (next: " + DescribeEntry(RawEntry{cur_.Op, cur_.A, cur_.B, cur_.V}) + ")");
  }
  // Catches differences that arose after the last checksum in the stream. The message is built
  // here rather than in Desync because it concerns the end state and not a particular call.
  if (final_checksum != demo_.FinalChecksum) {
    failed_ = true;
    failure_flip_ = flips_;
    failure_ = options_.Name + ": desync at the end (flip " + std::to_string(flips_) +
               "): the final state differs from the recording (world checksum " + Hex(final_checksum) +
               ", recorded " + Hex(demo_.FinalChecksum) + ")";
    throw DemoDesync(flips_, failure_);
  }
}

}  // namespace dk
