/*
 * Turns the checksums of a data folder into the plain list a demo carries, and hands the same
 * sums, paired by position with their file names, to CheckDemoData for the comparison.
 */
#include "shell/demo_data.h"

#include <string>

#include "world/data_checksum.h"

namespace dk {

std::vector<std::uint64_t> DemoDataSums(const DataDir& data) {
  std::vector<std::uint64_t> values;
  for (const auto& s : DataFileSums(data)) values.push_back(s.Sum);
  return values;
}

void CheckDemoDataFolder(const Demo& demo, const std::filesystem::path& file, const DataDir& data) {
  std::vector<std::uint64_t> sums;
  std::vector<std::string> names;
  for (const auto& s : DataFileSums(data)) {
    sums.push_back(s.Sum);
    names.push_back(s.Name);
  }
  CheckDemoData(demo, file.string(), data.Root().string(), sums, names);
}

}  // namespace dk
