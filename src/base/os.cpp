#include "base/os.h"

#include <system_error>

#ifdef _WIN32
#include <windows.h>
#endif

namespace dk {

#ifdef _WIN32

std::filesystem::path ExecutablePath() {
  // The path can be longer than MAX_PATH; the buffer grows until it fits.
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return {};
    if (n < buffer.size()) return std::filesystem::path(buffer.substr(0, n));
    buffer.resize(buffer.size() * 2);
  }
}

bool LocalTime(std::time_t when, std::tm& local) { return ::localtime_s(&local, &when) == 0; }

#else

std::filesystem::path ExecutablePath() {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : exe;
}

bool LocalTime(std::time_t when, std::tm& local) { return ::localtime_r(&when, &local) != nullptr; }

#endif

}  // namespace dk
