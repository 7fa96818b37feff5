#include "platform/sdl/scale_picture.h"

#include <algorithm>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/platform.h"

namespace dk {

namespace {

// Four window pixels of one colour, held in one vector register (the
// compiler's vector type: SSE2 on x86-64, NEON on aarch64) and written with
// one unaligned store.
using Four = std::uint32_t __attribute__((vector_size(16)));
constexpr int kFour = 4;

// `count` window pixels of `colour` from `out` on, four at a time: a count
// that is not a multiple of four writes up to three pixels past it, which
// the next game pixel's stores, or the row's slack, take.
template <int count>
inline void Fill(std::uint32_t* out, std::uint32_t colour) {
  const Four four = {colour, colour, colour, colour};
  for (int k = 0; k < count; k += kFour) std::memcpy(out + k, &four, sizeof four);
}

// A row at a whole or half multiple of the game's width, k/2 times as wide
// (w = 160 k): game pixels 2m and 2m + 1 fill the k window pixels from m k
// on. Window pixel m k + j has its centre over game column
// (2 (m k + j) + 1) 320 / (2 w) = 2m + (2j + 1) / k, rounded down: 2m for
// the j with 2j + 1 < k, which are the first k / 2 (rounded down), and 2m + 1
// for the rest. The counts are constants, so each game pixel costs one colour
// look-up and a fixed row of vector stores.
template <int k>
void WidenPairs(const std::uint8_t* src, const std::array<std::uint32_t, 256>& lut, const std::uint16_t*,
                std::uint32_t* out) {
  constexpr int first = k / 2, second = k - first;
  for (int x = 0; x < kScreenWidth; x += 2) {
    Fill<first>(out, lut[src[x]]);
    Fill<second>(out + first, lut[src[x + 1]]);
    out += k;
  }
}

// Any other width, from the column spans: the same stores, their count
// read for each game pixel.
void WidenBySpans(const std::uint8_t* src, const std::array<std::uint32_t, 256>& lut, const std::uint16_t* spans,
                  std::uint32_t* out) {
  for (int x = 0; x < kScreenWidth; ++x) {
    const std::uint32_t colour = lut[src[x]];
    const Four four = {colour, colour, colour, colour};
    const int span = spans[x];
    for (int j = 0; j < span; j += kFour) std::memcpy(out + j, &four, sizeof four);
    out += span;
  }
}

using WidenFn = decltype(&WidenBySpans);

// The row widened k/2 times, for k from 2 (the game's own width) to 36 (18
// times: the 5760 x 4320 picture of an 8K screen), by the whole and half
// multiples the screens' heights give (720: 3, 1080: 4.5, 1440: 6, 2160: 9).
template <int... k>
constexpr std::array<WidenFn, sizeof...(k)> PairWideners(std::integer_sequence<int, k...>) {
  return {WidenPairs<k + 2>...};
}
constexpr auto kWidenPairs = PairWideners(std::make_integer_sequence<int, 35>{});

// Copies a widened row into the window's memory. A block larger than the
// caches is better written with SSE2's streaming stores, where the compiler
// has them: they pass the cache, so each line is written whole without being
// read first, and the game's own data stays in the cache; the X server, not
// the game, reads the pixels next. A smaller block is left to memcpy, whose
// stores into the cache are faster while it fits (measured in the window: a
// 1440 x 1080 picture took 250 µs with memcpy against 410 streamed, a
// 2880 x 2160 one 1300 µs streamed against 1800).
constexpr std::size_t kStreamedBytes = std::size_t{16} << 20;

void CopyRow(std::uint8_t* out, const std::uint32_t* row, std::size_t bytes, [[maybe_unused]] bool streamed) {
#if defined(__SSE2__)
  if (streamed) {
    const auto* src = reinterpret_cast<const std::uint8_t*>(row);
    // Up to 15 bytes (three pixels) first, to a 16-byte boundary.
    const std::size_t head = std::min(bytes, (16 - reinterpret_cast<std::uintptr_t>(out) % 16) % 16);
    std::memcpy(out, src, head);
    std::size_t done = head;
    for (; done + 16 <= bytes; done += 16) {
      _mm_stream_si128(reinterpret_cast<__m128i*>(out + done),
                       _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + done)));
    }
    std::memcpy(out + done, src + done, bytes - done);
    return;
  }
#endif
  std::memcpy(out, row, bytes);
}

}  // namespace

void PictureScaler::Scale(const std::uint8_t* picture, const std::array<std::uint32_t, 256>& lut,
                          std::uint8_t* out, std::ptrdiff_t pitch, int w, int h, const std::uint8_t* shown) {
  written_.clear();
  if (w <= 0 || h <= 0) return;
  if (width_ != w) {
    // The game column under each window column's centre.
    spans_.assign(kScreenWidth, 0);
    for (int x = 0; x < w; ++x) ++spans_[static_cast<std::size_t>((2 * x + 1) * kScreenWidth / (2 * w))];
    const int halves = 2 * w / kScreenWidth;
    const bool pairs = 2 * w % kScreenWidth == 0 && halves >= 2 && halves - 2 < static_cast<int>(kWidenPairs.size());
    widen_ = pairs ? kWidenPairs[static_cast<std::size_t>(halves - 2)] : WidenBySpans;
    row_.assign(static_cast<std::size_t>(w) + kFour, 0);
    width_ = w;
  }
  // Each game row is widened once into a row of the scaler's own, which stays
  // in the cache, and copied whole into every window row that shows it; a
  // game row as it was in the picture shown is left as it is.
  const std::size_t row_bytes = static_cast<std::size_t>(w) * 4;
  const bool streamed = row_bytes * static_cast<std::size_t>(h) >= kStreamedBytes;
  int looked_at = -1;
  bool changed = false;
  for (int y = 0; y < h; ++y) {
    const int row = (2 * y + 1) * kScreenHeight / (2 * h);
    if (row != looked_at) {
      const std::uint8_t* src = picture + row * kScreenWidth;
      changed = shown == nullptr || std::memcmp(src, shown + row * kScreenWidth, kScreenWidth) != 0;
      if (changed) widen_(src, lut, spans_.data(), row_.data());
      looked_at = row;
    }
    if (!changed) continue;
    CopyRow(out + static_cast<std::ptrdiff_t>(y) * pitch, row_.data(), row_bytes, streamed);
    if (!written_.empty() && written_.back().Top + written_.back().Count == y) {
      ++written_.back().Count;
    } else {
      written_.push_back({y, 1});
    }
  }
#if defined(__SSE2__)
  // The streamed stores are seen by others, the X server among them, before
  // the window's surface is handed over.
  if (streamed) _mm_sfence();
#endif
}

}  // namespace dk
