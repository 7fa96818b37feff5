// A demo belongs to the data files it was recorded on: their checksums go
// into the recording, and a replay on other files is refused up front.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/demo/demo_format.h"
#include "world/data_files.h"

namespace dk {

// The checksums of the data files, in the order the game reads them.
std::vector<std::uint64_t> DemoDataSums(const DataDir& data);

// CheckDemoData for the files in `data`: throws DemoError, naming `file` and
// the files that differ, when the demo was recorded on other data.
void CheckDemoDataFolder(const Demo& demo, const std::filesystem::path& file, const DataDir& data);

}  // namespace dk
