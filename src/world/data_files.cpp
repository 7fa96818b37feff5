#include "world/data_files.h"

#include <algorithm>
#include <cstring>
#include <system_error>
#include <vector>

#include "base/os.h"

#ifndef DROSKELM_SOURCE_DATA_DIR
#define DROSKELM_SOURCE_DATA_DIR ""
#endif
#ifndef DROSKELM_INSTALL_DATA_DIR
#define DROSKELM_INSTALL_DATA_DIR ""
#endif
#ifndef DROSKELM_DATA_FROM_GAME
#define DROSKELM_DATA_FROM_GAME "../share/droskelm"
#endif

namespace dk {

namespace fs = std::filesystem;

namespace {

// Folds only A to Z, so the result does not depend on the locale. The sizes are compared first
// because std::equal reads b for the full length of a.
bool EqualsIgnoreCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}

// Empty parts are dropped, so a leading or doubled slash adds nothing and the name stays below the
// root.
std::vector<std::string> SplitGameName(const std::string& name) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : name) {
    if (c == '\\' || c == '/') {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part.push_back(c);
    }
  }
  if (!part.empty()) parts.push_back(part);
  return parts;
}

}  // namespace

fs::path DataDir::Resolve(const std::string& game_name) const {
  fs::path path = root_;
  for (const auto& part : SplitGameName(game_name)) {
    std::error_code ec;
    fs::path exact = path / part;
    if (fs::exists(exact, ec)) {
      path = exact;
      continue;
    }
    fs::path found;
    if (fs::is_directory(path, ec)) {
      std::vector<fs::path> candidates;
      for (const auto& entry : fs::directory_iterator(path, ec)) {
        if (EqualsIgnoreCase(Utf8OfPath(entry.path().filename()), part)) candidates.push_back(entry.path());
      }
      // Several spellings of one name: take the first in a fixed order.
      std::sort(candidates.begin(), candidates.end());
      if (!candidates.empty()) found = candidates.front();
    }
    path = found.empty() ? exact : found;
  }
  return path;
}

fs::path ShippedDataDir() {
  // First the data installed beside the program (found by the way from the
  // program's folder to the data's, the same in every install prefix), then
  // the source tree's for a build that runs where it was built, then the
  // install path the build was configured for.
  std::error_code ec;
  const fs::path exe = ExecutablePath();
  std::vector<fs::path> candidates;
  if (!exe.empty()) candidates.push_back((exe.parent_path() / DROSKELM_DATA_FROM_GAME).lexically_normal());
  if (std::strlen(DROSKELM_SOURCE_DATA_DIR) > 0) candidates.emplace_back(DROSKELM_SOURCE_DATA_DIR);
  if (std::strlen(DROSKELM_INSTALL_DATA_DIR) > 0) candidates.emplace_back(DROSKELM_INSTALL_DATA_DIR);
  for (const auto& c : candidates) {
    if (fs::exists(DataDir(c).Resolve(kMapFileName), ec)) return c;
  }
  return candidates.empty() ? fs::path(".") : candidates.front();
}

DataDir FindDataDir(const std::optional<fs::path>& given) {
  std::error_code ec;
  if (given) {
    if (!fs::exists(*given, ec)) throw LoadError(given->string() + ": data folder not found");
    if (!fs::is_directory(*given, ec)) throw LoadError(given->string() + ": not a folder (--data needs a folder)");
    return DataDir(*given);
  }
  DataDir here(fs::path("."));
  if (fs::is_regular_file(here.Resolve(kMapFileName), ec)) return here;
  return DataDir(ShippedDataDir());
}

}  // namespace dk
