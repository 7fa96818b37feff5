// A demo file read from disk, and the one writer of a demo file.
#include <system_error>

#include "base/os.h"
#include "platform/demo/demo_format.h"

namespace dk {

Demo LoadDemo(const std::filesystem::path& path) {
  const std::string name = Utf8OfPath(path);
  std::error_code ec;
  const auto file_size = std::filesystem::file_size(path, ec);
  // Far beyond any real demo; refuse before reading it into memory.
  if (!ec && std::filesystem::is_regular_file(path, ec) && file_size > kMaxStreamBytes) {
    throw DemoError(name + ": not a droskelm demo (far too large)");
  }
  const std::string data = ReadRegularFile(path, "demo file", kMaxStreamBytes);
  try {
    return ParseDemo(reinterpret_cast<const std::uint8_t*>(data.data()), data.size());
  } catch (const DemoError& e) {
    throw DemoError(name + ": " + e.what());
  }
}

void DemoFileOutput::Write(const Demo& demo) {
  out_.Write(SerializeDemo(demo));
  out_.Commit();
}

}  // namespace dk
