// PNG import, as the texture converter reads a picture.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>

#include "base/png.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    const dk::RgbaImage image = dk::ReadPngFromMemory(data, size, "fuzz");
    const std::size_t want = static_cast<std::size_t>(image.Width) * static_cast<std::size_t>(image.Height) * 4;
    // A negative side would turn huge in the casts above, so the signs are tested as well as the
    // byte count; 3 x 2 pixels need exactly 24 bytes.
    if (image.Width <= 0 || image.Height <= 0 || image.Pixels.size() != want) std::abort();
  } catch (const std::runtime_error&) {
  }
  return 0;
}
