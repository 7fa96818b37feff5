#include "base/files.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>

#include "base/os.h"

namespace dk {

namespace fs = std::filesystem;

namespace {

// Why the path leads to nothing that can be looked at: only a name that is
// not there is "not found".
std::string Unreachable(const fs::path& path, const std::string& noun, int err) {
  switch (err) {
    case ENOENT:
    case ENOTDIR: return Utf8OfPath(path) + ": " + noun + " not found";
    case ELOOP: return Utf8OfPath(path) + ": a loop of symbolic links, not a " + noun;
    case EACCES:
      return Utf8OfPath(path) + ": cannot get to the " + noun + ", a folder on the way is closed (" + std::strerror(err) +
             ")";
    case ENAMETOOLONG: return Utf8OfPath(path).substr(0, 60) + "...: the path is longer than the system allows";
    default: return Utf8OfPath(path) + ": cannot get to it (" + std::strerror(err) + ")";
  }
}

std::string Megabytes(std::uintmax_t bytes) { return std::to_string(bytes >> 20) + " MB"; }

}  // namespace

std::string ReadRegularFile(const fs::path& path, const std::string& noun, std::uintmax_t max_bytes) {
  const PathStatus st = StatPath(path);
  if (st.Error != 0) throw LoadError(Unreachable(path, noun, st.Error));
  if (st.Folder) throw LoadError(Utf8OfPath(path) + ": is a folder, not a " + noun);
  // A pipe would wait for a writer for ever and a device may never end.
  if (!st.Regular) throw LoadError(Utf8OfPath(path) + ": not a regular file");
  // Refused before a byte is read: a huge (or sparse) file would take
  // gigabytes of memory and many seconds for nothing.
  const std::uintmax_t size = st.Size;
  if (size > max_bytes) {
    throw LoadError(Utf8OfPath(path) + ": " + std::to_string(size) + " bytes, far more than any " + noun +
                    " the game reads (at most " + Megabytes(max_bytes) + ")");
  }
  // Plain C reads: a stream would report a read error as a short (even empty) file.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(OpenFile(path, "rb"), &std::fclose);
  if (!file) {
    const int err = errno;
    throw LoadError(Utf8OfPath(path) + ": cannot open (" + std::strerror(err) + ")");
  }
  std::string bytes;
  char chunk[65536];
  for (;;) {
    const std::size_t got = std::fread(chunk, 1, sizeof chunk, file.get());
    bytes.append(chunk, got);
    if (got < sizeof chunk) break;
    // A file that grows while it is read.
    if (bytes.size() > max_bytes) {
      throw LoadError(Utf8OfPath(path) + ": far more than any " + noun + " the game reads (at most " +
                      Megabytes(max_bytes) + ")");
    }
  }
  if (std::ferror(file.get())) {
    const int err = errno;
    throw LoadError(Utf8OfPath(path) + ": read error (" + std::strerror(err) + ")");
  }
  return bytes;
}

std::string ReadWholeFile(const fs::path& path) { return ReadRegularFile(path, "file", kMaxDataFileBytes); }

bool HasLfOnlyLineEnds(const std::string& bytes) {
  return bytes.find('\n') != std::string::npos && bytes.find('\r') == std::string::npos;
}

bool HasCrOnlyLineEnds(const std::string& bytes) {
  for (std::size_t at = bytes.find('\r'); at != std::string::npos; at = bytes.find('\r', at + 1)) {
    if (at + 1 == bytes.size() || bytes[at + 1] != '\n') return true;
  }
  return false;
}

#ifdef _WIN32
// Windows: the null device is NUL, in any folder, any case and with any
// extension ("nul", "C:\\games\\NUL.txt").
bool IsNullDevice(const fs::path& path) {
  std::string stem = Utf8OfPath(path.stem());
  for (char& c : stem) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  return stem == "nul";
}
#else
// POSIX: the null device is the character device /dev/null is, under any name.
bool IsNullDevice(const fs::path& path) {
  struct stat st {}, null {};
  return ::stat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode) && ::stat("/dev/null", &null) == 0 &&
         S_ISCHR(null.st_mode) && st.st_rdev == null.st_rdev;
}
#endif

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
