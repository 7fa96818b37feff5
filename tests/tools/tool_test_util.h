// Small helpers shared by the tools' tests: a scratch folder, and crafted maps.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace dk::tools::testing {

// A fresh folder under the system's temporary folder, removed afterwards.
class ScratchDir {
 public:
  ScratchDir() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("droskelm-tools-") + info->test_suite_name() + "-" + info->name() + "-" +
                       std::to_string(::getpid());
    for (char& c : name) {
      if (c == '/') c = '_';
    }
    path_ = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::filesystem::path& Path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// A 64 x 64 map: an outer wall of '1' round open floor; edit Rows before
// calling Text().
struct BoxMap {
  std::string Start = "33 33";
  std::vector<std::string> Rows;
  BoxMap() {
    for (int r = 0; r < 64; ++r) {
      Rows.push_back(r == 0 || r == 63 ? std::string(64, '1') : "1" + std::string(62, ' ') + "1");
    }
  }
  // Walls in a rectangle of cells, both corners included.
  void Wall(int r0, int c0, int r1, int c1, char ch = '2') {
    for (int r = r0; r <= r1; ++r) {
      for (int c = c0; c <= c1; ++c) Rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = ch;
    }
  }
  void Put(int r, int c, char ch) { Rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = ch; }
  std::string Text(const std::string& line_end = "\r\n") const {
    std::string t = Start + line_end;
    for (const auto& row : Rows) t += row + line_end;
    return t;
  }
};

inline int CountContaining(const std::vector<std::string>& lines, const std::string& part) {
  int n = 0;
  for (const auto& l : lines) n += l.find(part) != std::string::npos ? 1 : 0;
  return n;
}

}  // namespace dk::tools::testing
