// The call stream of a demo: its entries, how they are written and read, the
// checks a stream from outside must pass, and the words of the messages about
// them. All of it follows the rows of demo_calls.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/demo/demo_calls.h"
#include "platform/platform.h"

namespace dk {

// One entry, decoded: a call with the operands it keeps, a world checksum, the
// end of the run, or a repeat of the call before.
struct DemoEntry {
  // A call's first operand (a TickCount answer: the step from the one
  // before), a world checksum's bits, the call an end of the run names, a
  // repeat's count.
  std::int64_t A = 0;
  std::int32_t B = 0;  // a call's second operand
  std::uint8_t Op = 0;
  bool operator==(const DemoEntry&) const = default;
};

// The call an entry writes down; None for the entries that are not calls.
inline DemoCall CallOf(const DemoEntry& e) { return kOpMeanings[e.Op].Call; }

namespace demo_stream {

// Calls in one demo at most: days of play, and a replay of a crafted file
// still ends in minutes. So also the longest repeat count.
inline constexpr std::int64_t kMaxCount = std::int64_t{1} << 36;
// A tick step, and the ticks of a whole stream, stay within 32 bits.
inline constexpr std::int64_t kTickSpan = (std::int64_t{1} << 32) - 1;

// Writing: little-endian fixed numbers, varints, whole entries.
void PutFixed(std::string& out, std::uint64_t v, int bytes);
void PutVarint(std::string& out, std::uint64_t v);
void PutEntry(std::string& out, const DemoEntry& e);
std::string Encode(const std::vector<DemoEntry>& entries);
// What the stream keeps of a palette: FNV-1a of its 768 bytes.
std::uint32_t PaletteHash(const DacColours& colours);

// Reads the entry at `pos` (which must be inside the stream) and moves past
// it. Throws DemoError through StreamFault when its bytes break the format.
DemoEntry GetEntry(std::string_view s, std::size_t& pos);
[[noreturn]] void StreamFault(std::size_t at, const std::string& what);

// For the messages: a call with the operands it keeps, an entry.
std::string DescribeCall(DemoCall call, std::int64_t a, std::int64_t b);
std::string DescribeEntry(const DemoEntry& e);

}  // namespace demo_stream

// The entry of a request: what it keeps of each argument (a number as it
// is, a palette as its hash, nothing of a picture), checked at compile time
// against the kinds of the call's row.
struct NotKept {};
inline std::int64_t KeptOf(std::int32_t v) { return v; }
inline std::int64_t KeptOf(const DacColours& colours) { return demo_stream::PaletteHash(colours); }
inline NotKept KeptOf(const std::uint8_t*) { return {}; }

template <typename T>
constexpr bool Fits(Operand kind) {
  using U = std::remove_cvref_t<T>;
  if constexpr (std::is_same_v<U, DacColours>) return kind == Operand::Palette;
  if constexpr (std::is_pointer_v<U>) return kind == Operand::Picture;
  if constexpr (std::is_same_v<U, std::int32_t>) {
    return kind == Operand::Int || kind == Operand::RangeEnd || kind == Operand::Mode;
  }
  return false;
}

template <DemoCall C, typename... Args>
DemoEntry RequestEntry(const Args&... args) {
  constexpr const CallDescription& d = Describe(C);
  static_assert(d.Direction == Flow::Asks && sizeof...(Args) <= 2);
  constexpr std::size_t kArgs = sizeof...(Args);
  []<std::size_t... I>(std::index_sequence<I...>) {
    static_assert((Fits<Args>(d.Operands[I]) && ...), "a request's argument does not fit its operand in DK_DEMO_CALLS");
  }(std::make_index_sequence<kArgs>{});
  std::int64_t kept[2] = {0, 0};
  int n = 0;
  auto keep = [&](auto v) {
    if constexpr (!std::is_same_v<decltype(v), NotKept>) kept[n++] = v;
  };
  (keep(KeptOf(args)), ...);
  DemoEntry e;
  e.Op = d.Op;
  e.A = kept[0];
  e.B = static_cast<std::int32_t>(kept[1]);
  return e;
}

const char* DemoCallName(DemoCall call);

// A call stream decoded and checked whole: its entries and the frames shown
// and calls made over all of it.
struct DemoStream {
  std::vector<DemoEntry> Entries;
  std::int64_t Frames = 0;
  std::int64_t Calls = 0;
};
// Decodes a call stream and checks every entry, in syntax and in the answers
// no platform gives. Throws DemoError.
DemoStream DecodeDemoStream(std::string_view stream);

}  // namespace dk
