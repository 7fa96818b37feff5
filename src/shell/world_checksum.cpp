#include "shell/world_checksum.h"

#include <type_traits>

#include "world/data_checksum.h"
#include "world/world_fields.h"

namespace dk {

namespace {

// A visitor of WalkWorld that hashes every field: numbers as 4 bytes (8 for
// the random generator's), flags as one, reals as their 10 value bytes.
class WorldHasher {
 public:
  template <typename T>
  void Value(T x, TraceKey /*key*/) {
    if constexpr (std::is_same_v<T, bool>) {
      sum_.AddInt(x ? 1 : 0, 1);
    } else if constexpr (std::is_same_v<T, Real>) {
      Number(x);
    } else if constexpr (std::is_same_v<T, std::uint64_t>) {
      sum_.AddInt(x, 8);
    } else {
      sum_.AddInt(static_cast<std::uint64_t>(static_cast<std::int64_t>(x)), 4);
    }
  }
  void Bytes(const void* p, std::size_t n) { sum_.Add(p, n); }
  template <typename T, std::size_t N>
  void Table(const dk::Table<T, N>& table, TraceKey /*key*/, std::int32_t /*traced_rows*/) {
    for (const T& row : table) WalkRow(*this, row);
  }
  // As a row visitor.
  template <typename T>
  void Cell(T x) {
    Value(x, kNotTraced);
  }
  void Filter(bool x) { Value(x, kNotTraced); }

  std::uint64_t Result() const { return sum_.Value(); }

 private:
  // The 10 bytes of the x87's layout, whichever way the Real is computed.
  void Number(Real r) {
    const auto bytes = ToBytes(r);
    sum_.Add(bytes.data(), bytes.size());
  }

  Checksum64 sum_;
};

}  // namespace

std::uint64_t WorldChecksum(const World& w) {
  WorldHasher h;
  WalkWorld(w, h);
  return h.Result();
}

}  // namespace dk
