/*
 * Hashes the map file and then each texture file whole, with a fresh hasher per file, so a changed
 * file alters only its own sum.
 */
#include "world/data_checksum.h"

#include "world/textures.h"

namespace dk {

std::vector<DataFileSum> DataFileSums(const DataDir& data) {
  std::vector<DataFileSum> sums;
  auto add = [&](const char* name) {
    Checksum64 sum;
    sum.Add(ReadWholeFile(data.Resolve(name)));
    sums.push_back(DataFileSum{name, sum.Value()});
  };
  add(kMapFileName);
  for (std::int32_t slot = 1; slot <= kTextureSlots; ++slot) add(kTextureFileNames[slot]);
  return sums;
}

}  // namespace dk
