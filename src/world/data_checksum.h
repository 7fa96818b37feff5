// Checksums of data: the files a run reads, and a small hasher that the world
// checksum builds on. A demo keeps the checksums of the files it was recorded
// on, so it is never replayed on other data by mistake.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "world/data_files.h"

namespace dk {

// 64-bit FNV-1a: small, fast enough, and the same on every machine.
class Checksum64 {
 public:
  void Add(const void* bytes, std::size_t size) {
    const auto* p = static_cast<const std::uint8_t*>(bytes);
    for (std::size_t i = 0; i < size; ++i) {
      value_ ^= p[i];
      value_ *= 1099511628211ull;
    }
  }
  void Add(std::string_view bytes) { Add(bytes.data(), bytes.size()); }
  // An integer as its little-endian bytes, whatever the machine.
  void AddInt(std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) {
      const auto b = static_cast<std::uint8_t>(v >> (8 * i));
      Add(&b, 1);
    }
  }
  std::uint64_t Value() const { return value_; }

 private:
  std::uint64_t value_ = 14695981039346656037ull;
};

struct DataFileSum {
  std::string Name;  // the game's name of the file ("Map.Txt", "Textures\tex1.dat")
  std::uint64_t Sum = 0;
};

// The map file, then the seventeen texture files in slot order, each as the
// bytes on disk. Throws LoadError, as the loaders would, for a file that is
// missing or unreadable.
std::vector<DataFileSum> DataFileSums(const DataDir& data);

}  // namespace dk
