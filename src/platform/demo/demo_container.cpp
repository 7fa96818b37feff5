// The demo file around the call stream: a fixed header, the data checksums,
// the stream compressed with zlib, and a CRC-32 of everything before it.
// Numbers are little-endian.
#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "platform/demo/demo_format.h"
#include "platform/demo/demo_stream.h"

namespace dk {

using namespace demo_stream;

namespace {

constexpr char kMagic[8] = {'\x89', 'D', 'K', 'D', '\r', '\n', '\x1a', '\n'};
// 8 signature, 2 version, 2 flags, four 8-byte numbers, two 4-byte sizes and 1 count byte make 53.
constexpr std::size_t kFixedHeader = 53;  // up to and including the data checksum count
constexpr std::size_t kCrcBytes = 4;
// Deflate cannot shrink anything by more than about 1032 : 1.
constexpr std::uint64_t kMaxDeflateRatio = 1040;

// Lowest byte first: 34 12 in hex reads as 0x1234. The caller checks that the bytes exist, and
// `bytes` stays at 8 or below so that the shift stays under 64.
std::uint64_t GetFixed(const std::uint8_t* p, int bytes) {
  std::uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= static_cast<std::uint64_t>(p[i]) << (8 * i);
  return v;
}

std::string VersionsRead(std::uint16_t newest) {
  if (newest == kOldestDemoVersion) return std::to_string(newest);
  return std::to_string(kOldestDemoVersion) + " to " + std::to_string(newest);
}

}  // namespace

// The checks run from signature to version, length, CRC and contents, so that the message names
// the first thing that really explains the failure. Fields after the version are read only once
// the version is known to be one this reader takes.
Demo ParseDemo(const std::uint8_t* bytes, std::size_t size, std::uint16_t newest) {
  if (size == 0) throw DemoError("not a droskelm demo (the file is empty)");
  // Only the bytes present are compared, so a file cut after 3 correct signature bytes passes here
  // and is reported as truncated below.
  if (std::memcmp(bytes, kMagic, std::min(size, sizeof kMagic)) != 0) {
    throw DemoError("not a droskelm demo (the file does not start with the demo signature)");
  }
  if (size < sizeof kMagic) throw DemoError("truncated: the file ends inside the header");
  if (size < 10) throw DemoError("truncated: the file ends inside the header");
  const auto version = static_cast<std::uint16_t>(GetFixed(bytes + 8, 2));
  if (version > newest) {
    throw DemoError("made by a newer droskelm (demo format " + std::to_string(version) + ", this one reads " +
                    VersionsRead(newest) + "); play it with a newer droskelm");
  }
  if (version == 0) throw DemoError("corrupted: demo format version 0 does not exist");
  if (version < kOldestDemoVersion) {
    throw DemoError("made by an older droskelm (demo format " + std::to_string(version) + ", this one reads " +
                    VersionsRead(newest) + (newest == kOldestDemoVersion ? " only" : "") + "); record it anew");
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
  // With 2 data checksums and 100 packed bytes this is 53 + 16 + 100 + 4 = 173. Demanding exactly
  // this size keeps every later read inside the buffer.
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
  // Bit 0: cut short; bits 8 to 15: the signal that ended the recording.
  if ((flags & ~std::uint64_t{0xFF01}) != 0) throw DemoError("corrupted: unknown header flags");
  // Flags 0x0F01, for example, mean cut short by signal 15.
  demo.CutShort = (flags & 1) != 0;
  demo.EndSignal = static_cast<int>(flags >> 8);
  if (!demo.CutShort && demo.EndSignal != 0) throw DemoError("corrupted: an end signal in a demo not cut short");
  // Refuses an impossible size before any inflating; the 64 leaves slack for tiny streams, so 10
  // packed bytes may announce at most 10464.
  if (stream_size > kMaxStreamBytes || stream_size > packed_size * kMaxDeflateRatio + 64) {
    throw DemoError("corrupted: the call stream size is impossible");
  }
  for (std::size_t i = 0; i < sums; ++i) demo.DataSums.push_back(GetFixed(p + kFixedHeader + 8 * i, 8));

  // Inflate into a buffer that grows only with output actually produced.
  z_stream z{};
  if (inflateInit(&z) != Z_OK) throw DemoError("cannot start the decompressor");
  z.next_in = const_cast<Bytef*>(p + kFixedHeader + 8 * sums);
  z.avail_in = static_cast<uInt>(packed_size);
  std::string out;
  int rc = Z_OK;
  while (rc == Z_OK) {
    const std::size_t have = out.size();
    // The buffer starts at 4096 bytes and then doubles, up to one byte past kMaxStreamBytes. That
    // extra byte lets a stream of exactly the limit finish, while a longer one runs out of room
    // and is refused.
    const std::size_t grow = std::min<std::size_t>(std::max<std::size_t>(have, 4096), kMaxStreamBytes + 1 - have);
    if (grow == 0) break;
    out.resize(have + grow);
    z.next_out = reinterpret_cast<Bytef*>(out.data() + have);
    z.avail_out = static_cast<uInt>(grow);
    rc = inflate(&z, Z_NO_FLUSH);
    // Cut back to what inflate really wrote, so that out.size() is the true output length for the
    // next round and for the final comparison.
    out.resize(have + grow - z.avail_out);
    if (rc == Z_BUF_ERROR && z.avail_in == 0) break;  // input ended early
    if (rc == Z_BUF_ERROR) rc = Z_OK;                  // more room needed
  }
  // Bytes left over after the end of the zlib data count as corruption too. inflateEnd comes
  // before the throw so that a refused stream also releases its state.
  const bool whole = rc == Z_STREAM_END && z.avail_in == 0;
  inflateEnd(&z);
  if (!whole || out.size() != stream_size) throw DemoError("corrupted: the call stream does not decompress");

  DemoStream stream = DecodeDemoStream(out);
  // The counts come from decoding the entries; the header's copies serve only as a cross-check.
  if (static_cast<std::uint64_t>(stream.Frames) != frames || static_cast<std::uint64_t>(stream.Calls) != calls) {
    throw DemoError("corrupted: the header's frame and call counts do not match the call stream");
  }
  demo.Frames = stream.Frames;
  demo.Calls = stream.Calls;
  demo.Entries = std::move(stream.Entries);
  return demo;
}

Demo ParseDemo(const std::uint8_t* bytes, std::size_t size) { return ParseDemo(bytes, size, kDemoVersion); }

// Writes the fields in the order and widths ParseDemo reads, so the two change together. `stream`
// must be the encoding of the demo's calls, with Frames and Calls counted from it, or ParseDemo
// refuses the result.
std::string PackDemo(const Demo& demo, std::string_view stream) {
  if (stream.size() > kMaxStreamBytes) throw DemoError("the recording is too long for a demo file");
  // The count is stored in a single byte.
  if (demo.DataSums.size() > 255) throw DemoError("too many data files for a demo file");
  // compressBound gives the worst case, so the output always has room; compress2 then sets
  // packed_size to the length used.
  uLongf packed_size = compressBound(static_cast<uLong>(stream.size()));
  std::string packed(packed_size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packed_size,
                reinterpret_cast<const Bytef*>(stream.data()), static_cast<uLong>(stream.size()),
                Z_BEST_COMPRESSION) != Z_OK) {
    throw DemoError("cannot compress the call stream");
  }
  packed.resize(packed_size);
  std::string out(kMagic, sizeof kMagic);
  if (demo.EndSignal < 0 || demo.EndSignal > 255) throw DemoError("the end signal does not fit a demo file");
  PutFixed(out, kDemoVersion, 2);
  // The signal is written only with the cut-short bit, since ParseDemo rejects one without it.
  PutFixed(out, (demo.CutShort ? 1u : 0u) | (demo.CutShort ? static_cast<unsigned>(demo.EndSignal) << 8 : 0u), 2);
  PutFixed(out, demo.Seed, 8);
  PutFixed(out, demo.FinalChecksum, 8);
  PutFixed(out, static_cast<std::uint64_t>(demo.Frames), 8);
  PutFixed(out, static_cast<std::uint64_t>(demo.Calls), 8);
  PutFixed(out, stream.size(), 4);
  PutFixed(out, packed.size(), 4);
  PutFixed(out, demo.DataSums.size(), 1);
  for (std::uint64_t sum : demo.DataSums) PutFixed(out, sum, 8);
  out += packed;
  // Computed over all of `out` before its own 4 bytes are appended, which matches the range
  // ParseDemo checks.
  PutFixed(out, crc32(0L, reinterpret_cast<const Bytef*>(out.data()), static_cast<uInt>(out.size())), 4);
  return out;
}

std::string SerializeDemo(const Demo& demo) { return PackDemo(demo, Encode(demo.Entries)); }

}  // namespace dk
