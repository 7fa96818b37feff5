#include "base/files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>

namespace dk {

namespace fs = std::filesystem;

std::string ReadRegularFile(const fs::path& path, const std::string& noun) {
  std::error_code ec;
  if (!fs::exists(path, ec)) throw LoadError(path.string() + ": " + noun + " not found");
  if (fs::is_directory(path, ec)) throw LoadError(path.string() + ": is a folder, not a " + noun);
  // A pipe would wait for a writer for ever and a device may never end.
  if (!fs::is_regular_file(path, ec)) throw LoadError(path.string() + ": not a regular file");
  // Plain C reads: a stream would report a read error as a short (even empty) file.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) {
    const int err = errno;
    throw LoadError(path.string() + ": cannot open (" + std::strerror(err) + ")");
  }
  std::string bytes;
  char chunk[65536];
  for (;;) {
    const std::size_t got = std::fread(chunk, 1, sizeof chunk, file.get());
    bytes.append(chunk, got);
    if (got < sizeof chunk) break;
  }
  if (std::ferror(file.get())) {
    const int err = errno;
    throw LoadError(path.string() + ": read error (" + std::strerror(err) + ")");
  }
  return bytes;
}

std::string ReadWholeFile(const fs::path& path) { return ReadRegularFile(path, "file"); }

bool HasLfOnlyLineEnds(const std::string& bytes) {
  return bytes.find('\n') != std::string::npos && bytes.find('\r') == std::string::npos;
}

std::string QuoteForMessage(const std::string& token) {
  static const char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  for (char ch : token) {
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 32 && c < 127 && c != '\\' && c != '"') {
      out.push_back(ch);
    } else {
      out += "\\x";
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out + "\"";
}

}  // namespace dk
