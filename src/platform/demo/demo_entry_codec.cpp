// The bytes of the entries of the call stream (docs/DEMOS.md): numbers are
// LEB128 varints, signed ones zigzag-coded first; each operand is written as
// its kind in demo_calls.h says.
#include <limits>

#include "platform/demo/demo_format.h"
#include "platform/demo/demo_stream.h"

namespace dk::demo_stream {

namespace {

// Folds the sign into bit 0 so that small negative numbers stay short as varints: -2 shifts to -4,
// and the XOR with all ones gives 3. The second term relies on an arithmetic right shift.
std::uint64_t ZigZag(std::int64_t v) {
  return (static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63);
}

// Undoes ZigZag: 3 becomes 1 after the shift, and its low bit makes the mask -1, so 1 ^ -1 gives
// -2.
std::int64_t UnZigZag(std::uint64_t v) {
  return static_cast<std::int64_t>(v >> 1) ^ -static_cast<std::int64_t>(v & 1);
}

// Low seven bits come first, and a set top bit means more follow: AC 02 is 44 + (2 << 7) = 300.
// `start` serves the message only, so a fault names the entry's first byte.
std::uint64_t ReadVarint(std::string_view s, std::size_t& pos, std::size_t start) {
  std::uint64_t v = 0;
  for (int i = 0; i < 10; ++i) {
    if (pos >= s.size()) StreamFault(start, "the entry is cut off");
    const auto byte = static_cast<std::uint8_t>(s[pos++]);
    // Nine bytes carry 63 bits, so the tenth may only add bit 63; more would be shifted out and
    // lost.
    if (i == 9 && byte > 1) StreamFault(start, "a number is too long");
    v |= static_cast<std::uint64_t>(byte & 0x7F) << (7 * i);
    if ((byte & 0x80) == 0) return v;
  }
  StreamFault(start, "a number is too long");
}

std::uint64_t ReadFixed(std::string_view s, std::size_t& pos, int bytes, std::size_t start) {
  // Needs pos <= s.size(), or the unsigned subtraction would wrap.
  if (s.size() - pos < static_cast<std::size_t>(bytes)) StreamFault(start, "the entry is cut off");
  std::uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= static_cast<std::uint64_t>(static_cast<std::uint8_t>(s[pos++])) << (8 * i);
  return v;
}

// The kind alone decides the form, so each case must match GetOperand. None, Picture and Flag take
// no bytes and read back as 0.
void PutOperand(std::string& out, Operand kind, std::int64_t v) {
  switch (kind) {
    case Operand::Char: out.push_back(static_cast<char>(v & 0xFF)); break;
    case Operand::Palette: PutFixed(out, static_cast<std::uint32_t>(v), 4); break;
    case Operand::None:
    case Operand::Picture:
    case Operand::Flag: break;
    default: PutVarint(out, ZigZag(v)); break;
  }
}

std::int64_t GetOperand(std::string_view s, std::size_t& pos, std::size_t start, Operand kind) {
  switch (kind) {
    case Operand::Char: return static_cast<std::int64_t>(ReadFixed(s, pos, 1, start));
    case Operand::Palette: return static_cast<std::int64_t>(ReadFixed(s, pos, 4, start));
    case Operand::TickStep: {
      const std::int64_t v = UnZigZag(ReadVarint(s, pos, start));
      // A tick step has its own bounds because it may be wider than the int32 range the default
      // case enforces.
      if (v < -kTickSpan || v > kTickSpan) StreamFault(start, "a tick step is outside 32 bits");
      return v;
    }
    case Operand::None:
    case Operand::Picture:
    case Operand::Flag: return 0;
    default: {
      const std::int64_t v = UnZigZag(ReadVarint(s, pos, start));
      if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max()) {
        StreamFault(start, "a value is outside 32 bits");
      }
      return v;
    }
  }
}

}  // namespace

// Writes the low byte first whatever the host's byte order: 0x1234 in two bytes is 34 12. Higher
// bits are dropped silently.
void PutFixed(std::string& out, std::uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Zero still takes one byte, since the last group is written outside the loop.
void PutVarint(std::string& out, std::uint64_t v) {
  while (v >= 0x80) {
    out.push_back(static_cast<char>((v & 0x7F) | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<char>(v));
}

// 32-bit FNV-1a; the order of the bytes and the wraparound of the multiplication are both part of
// the result.
std::uint32_t PaletteHash(const DacColours& colours) {
  std::uint32_t h = 2166136261u;
  for (std::uint8_t c : colours) {
    h ^= c;
    h *= 16777619u;
  }
  return h;
}

// The three entries that are not calls have no description to look up, so they are written first,
// in the forms GetEntry reads.
void PutEntry(std::string& out, const DemoEntry& e) {
  out.push_back(static_cast<char>(e.Op));
  switch (e.Op) {
    case kOpSync: PutFixed(out, static_cast<std::uint64_t>(e.A), 8); return;
    case kOpQuit: PutFixed(out, static_cast<std::uint64_t>(e.A), 1); return;
    case kOpRun: PutVarint(out, static_cast<std::uint64_t>(e.A)); return;
    default: break;
  }
  const DemoCall call = CallOf(e);
  if (call == DemoCall::None) return;
  const CallDescription& d = Describe(call);
  PutOperand(out, d.Operands[0], e.A);
  PutOperand(out, d.Operands[1], e.B);
}

// Nothing separates the entries: the op byte tells how long each one is, so decoding must start on
// an entry boundary.
std::string Encode(const std::vector<DemoEntry>& entries) {
  std::string out;
  for (const DemoEntry& e : entries) PutEntry(out, e);
  return out;
}

[[noreturn]] void StreamFault(std::size_t at, const std::string& what) {
  throw DemoError("corrupted: call stream, byte " + std::to_string(at) + ": " + what);
}

// The caller must make sure that pos < s.size(), as the op byte is read unchecked. On return pos
// is at the next entry.
DemoEntry GetEntry(std::string_view s, std::size_t& pos) {
  const std::size_t start = pos;
  DemoEntry e;
  e.Op = static_cast<std::uint8_t>(s[pos++]);
  switch (e.Op) {
    case kOpSync: e.A = static_cast<std::int64_t>(ReadFixed(s, pos, 8, start)); return e;
    case kOpQuit:
      e.A = static_cast<std::int64_t>(ReadFixed(s, pos, 1, start));
      if (e.A < 1 || e.A > static_cast<std::int64_t>(kDemoCallCount)) {
        StreamFault(start, "an end of the run names no call");
      }
      return e;
    case kOpRun: {
      const std::uint64_t n = ReadVarint(s, pos, start);
      // The test is made on the unsigned value, so a huge count cannot turn negative in the cast.
      if (n == 0 || n > static_cast<std::uint64_t>(kMaxCount)) StreamFault(start, "a repeat count is out of range");
      e.A = static_cast<std::int64_t>(n);
      return e;
    }
    default: break;
  }
  const DemoCall call = CallOf(e);
  if (call == DemoCall::None) StreamFault(start, "unknown entry " + std::to_string(e.Op));
  const CallDescription& d = Describe(call);
  e.A = GetOperand(s, pos, start, d.Operands[0]);
  e.B = static_cast<std::int32_t>(GetOperand(s, pos, start, d.Operands[1]));
  return e;
}

}  // namespace dk::demo_stream
