/*
 * Each function is implemented twice, once per branch of the first #ifdef, and callers see one
 * contract: POSIX-style errno values, UTF-8 text and optionals for what cannot be had. The
 * functions keep no state between calls, except the argument storage behind argv and the console
 * callback, both on Windows. The output writer uses the file calls in sequence: open a new file,
 * write in a loop, close, then replace the target. The x87 control comes last, chosen by processor
 * and compiler rather than by system.
 */
#include "base/os.h"

#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string>
#include <system_error>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <shlobj.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#endif

namespace dk {

namespace fs = std::filesystem;

#ifdef _WIN32

fs::path PathFromUtf8(std::string_view utf8) {
  return fs::path(std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

std::string Utf8OfPath(const fs::path& path) {
  const std::u8string utf8 = path.u8string();
  return std::string(reinterpret_cast<const char*>(utf8.data()), utf8.size());
}

// If the wide command line cannot be split, argc and argv stay as the caller passed them.
void UseUtf8Arguments(int& argc, char**& argv) {
  int count = 0;
  LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (wide == nullptr) return;
  static std::vector<std::string> texts;
  static std::vector<char*> pointers;
  texts.clear();
  for (int i = 0; i < count; ++i) {
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
    // The size counts the terminating zero, because -1 was passed as the length: "é" needs 3 bytes
    // and ends as a 2-byte string after the resize. A failed conversion leaves an empty argument,
    // so the count still matches.
    std::string text(size > 0 ? static_cast<std::size_t>(size) : 1u, '\0');
    if (size > 0) ::WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, text.data(), size, nullptr, nullptr);
    text.resize(std::char_traits<char>::length(text.c_str()));
    texts.push_back(std::move(text));
  }
  ::LocalFree(wide);
  pointers.clear();
  // Taken only once every text is in place: growing the vector moves its strings, and a short
  // string holds its characters inside itself, so earlier pointers would dangle.
  for (std::string& text : texts) pointers.push_back(text.data());
  // argv[argc] must be null, as for main.
  pointers.push_back(nullptr);
  argc = count;
  argv = pointers.data();
}

fs::path ExecutablePath() {
  // The path can be longer than MAX_PATH; the buffer grows until it fits.
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return {};
    // A truncated path returns the full buffer size, so only a smaller result is complete. The
    // size goes 260, 520, 1040 and so on.
    if (n < buffer.size()) return fs::path(buffer.substr(0, n));
    buffer.resize(buffer.size() * 2);
  }
}

bool LocalTime(std::time_t when, std::tm& local) { return ::localtime_s(&local, &when) == 0; }

PathStatus StatPath(const fs::path& path) {
  struct _stat64 st {};
  if (::_wstat64(path.c_str(), &st) != 0) return {errno, false, false, 0};
  return {0, (st.st_mode & _S_IFMT) == _S_IFDIR, (st.st_mode & _S_IFMT) == _S_IFREG,
          static_cast<std::uintmax_t>(st.st_size)};
}

std::FILE* OpenFile(const fs::path& path, const char* mode) {
  std::wstring wide_mode;
  for (const char* c = mode; *c != '\0'; ++c) wide_mode.push_back(static_cast<wchar_t>(*c));
  return ::_wfopen(path.c_str(), wide_mode.c_str());
}

namespace {

// The system allocates the returned string, so it is copied into a path before being freed;
// freeing null after a failure does nothing.
std::optional<fs::path> KnownFolder(REFKNOWNFOLDERID id) {
  PWSTR found = nullptr;
  std::optional<fs::path> folder;
  if (::SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &found) == S_OK && found != nullptr) folder = fs::path(found);
  ::CoTaskMemFree(found);
  return folder;
}

}  // namespace

std::optional<fs::path> SystemUserFolder(UserFolder which) {
  return KnownFolder(which == UserFolder::Pictures ? FOLDERID_Pictures : FOLDERID_RoamingAppData);
}

int OpenNewFile(const fs::path& path) {
  // Binary mode keeps line feeds from being expanded to CR LF, so the bytes on disk are those
  // given. An existing file fails with EEXIST, on which the caller tries another name.
  return ::_wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
}

long long WriteSome(int fd, const void* bytes, std::size_t size) {
  // _write takes an unsigned int count and returns an int, so one call is capped at 1 GiB. A 3 GiB
  // buffer takes at least three calls, and the caller loops on the count returned.
  const unsigned int chunk = size > (1u << 30) ? (1u << 30) : static_cast<unsigned int>(size);
  return ::_write(fd, bytes, chunk);
}

int CloseFile(int fd) { return ::_close(fd); }

namespace {

// Maps the errors a replacement is likely to meet to errno values that have a readable message;
// the rest become a general I/O error.
int ErrnoOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return EACCES;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_NOT_SAME_DEVICE: return EXDEV;
    default: return EIO;
  }
}

std::optional<FileId> IdOfHandle(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (::GetFileInformationByHandle(file, &info) == 0) return std::nullopt;
  // The two halves form one 64-bit index: high 1 and low 2 give 0x100000002.
  return FileId{info.dwVolumeSerialNumber, (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
}

void (*console_on_end)(int) = nullptr;

BOOL WINAPI OnConsoleEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT: console_on_end(SIGINT); return TRUE;
    case CTRL_BREAK_EVENT: console_on_end(SIGBREAK); return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      console_on_end(SIGTERM);
      // Returning lets Windows end the process at once; the run ends it
      // itself when its shut-down is done.
      ::Sleep(INFINITE);
      return TRUE;
    // FALSE passes the event on to the next handler.
    default: return FALSE;
  }
}

}  // namespace

int ReplaceFileAtomically(const fs::path& from, const fs::path& target) {
  // Copying is not allowed by these flags, so a move to another volume fails with EXDEV instead of
  // becoming a copy that could be seen half done.
  if (::MoveFileExW(from.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return 0;
  return ErrnoOf(::GetLastError());
}

void RemoveFile(const fs::path& path) { ::_wunlink(path.c_str()); }

long ProcessId() { return static_cast<long>(::GetCurrentProcessId()); }

// Through a handle that reads nothing (a folder opens only with backup
// semantics).
std::optional<FileId> FileIdOf(const fs::path& path) {
  const HANDLE file = ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  const auto id = IdOfHandle(file);
  ::CloseHandle(file);
  return id;
}

std::optional<FileId> StandardOutputFileId() {
  const HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
  if (out == nullptr || out == INVALID_HANDLE_VALUE || ::GetFileType(out) != FILE_TYPE_DISK) return std::nullopt;
  return IdOfHandle(out);
}

std::string HostName() {
  char name[MAX_COMPUTERNAME_LENGTH + 1] = {};
  DWORD size = sizeof name;
  return ::GetComputerNameA(name, &size) ? std::string(name, size) : std::string();
}

bool ProcessIsGone(long pid) {
  const HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
  // An invalid parameter means no process has that number. Another failure, such as denied access,
  // proves nothing, so the process counts as still there.
  if (process == nullptr) return ::GetLastError() == ERROR_INVALID_PARAMETER;
  const bool ended = ::WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
  ::CloseHandle(process);
  return ended;
}

void CatchConsoleEnds(void (*on_end)(int signal)) {
  // Set before the handler is registered, since an event may arrive at once on another thread and
  // calls through this pointer.
  console_on_end = on_end;
  ::SetConsoleCtrlHandler(&OnConsoleEvent, TRUE);
}

bool OpenClosedStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::_get_osfhandle(fd) != -1) continue;
    const int opened = ::_open("NUL", fd == 0 ? _O_RDONLY : _O_WRONLY);
    if (opened < 0) return false;
    // The runtime may hand out another number, so the descriptor is duplicated onto the wanted one
    // and the spare closed.
    if (opened != fd) {
      const bool moved = ::_dup2(opened, fd) == 0;
      ::_close(opened);
      if (!moved) return false;
    }
  }
  return true;
}

#else

fs::path PathFromUtf8(std::string_view utf8) { return fs::path(std::string(utf8)); }

std::string Utf8OfPath(const fs::path& path) { return path.string(); }

void UseUtf8Arguments(int&, char**&) {}

fs::path ExecutablePath() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : exe;
}

bool LocalTime(std::time_t when, std::tm& local) { return ::localtime_r(&when, &local) != nullptr; }

PathStatus StatPath(const fs::path& path) {
  struct stat st {};
  // stat follows links, so a link that leads nowhere reports ENOENT, like a free name.
  if (::stat(path.c_str(), &st) != 0) return {errno, false, false, 0};
  return {0, S_ISDIR(st.st_mode), S_ISREG(st.st_mode), static_cast<std::uintmax_t>(st.st_size)};
}

std::FILE* OpenFile(const fs::path& path, const char* mode) { return std::fopen(path.c_str(), mode); }

std::optional<fs::path> SystemUserFolder(UserFolder) { return std::nullopt; }

// The umask narrows 0666 to the user's usual permissions.
int OpenNewFile(const fs::path& path) { return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666); }

long long WriteSome(int fd, const void* bytes, std::size_t size) { return ::write(fd, bytes, size); }

int CloseFile(int fd) { return ::close(fd); }

int ReplaceFileAtomically(const fs::path& from, const fs::path& target) {
  return std::rename(from.c_str(), target.c_str()) == 0 ? 0 : errno;
}

void RemoveFile(const fs::path& path) { ::unlink(path.c_str()); }

long ProcessId() { return static_cast<long>(::getpid()); }

std::optional<FileId> FileIdOf(const fs::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return FileId{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

std::optional<FileId> StandardOutputFileId() {
  struct stat st {};
  if (::fstat(STDOUT_FILENO, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return FileId{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

std::string HostName() {
  char host[256] = {};
  // A truncated name may come back unterminated; the last byte, never offered to the call, stays
  // zero.
  if (::gethostname(host, sizeof host - 1) != 0) host[0] = '\0';
  return host;
}

// Signal 0 delivers nothing and only checks the number. EPERM means the process exists under
// another user, so only ESRCH counts as gone.
bool ProcessIsGone(long pid) { return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH; }

void CatchConsoleEnds(void (*)(int)) {}

// open takes the lowest free number, so the null device lands on the closed one.
bool OpenClosedStandardStreams() {
  // Going upwards matters: by the time fd is tested, all lower numbers are open. With 0 and 2
  // closed, the first open gets 0 and the second gets 2.
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened != fd) {
      if (opened >= 0) ::close(opened);
      return false;
    }
  }
  return true;
}

#endif

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))

// Bits 8 and 9 of the control word: 00 rounds to 24 significand bits, 10 to
// 53, 11 to 64.
int X87SignificandBits() {
  std::uint16_t control = 0;
  __asm__ volatile("fnstcw %0" : "=m"(control));
  // A control word of 0x037F gives 3, so 64 bits; 0x027F gives 2, so 53. The value 1 is reserved
  // and reported as 0.
  switch ((control >> 8) & 3) {
    case 0: return 24;
    case 2: return 53;
    case 3: return 64;
    default: return 0;
  }
}

void UseExtendedPrecision() {
  std::uint16_t control = 0;
  __asm__ volatile("fnstcw %0" : "=m"(control));
  // Setting both bits selects 64 whatever was there, and leaves the rounding mode and exception
  // masks alone: 0x027F becomes 0x037F.
  control = static_cast<std::uint16_t>(control | 0x0300);
  __asm__ volatile("fldcw %0" : : "m"(control));
}

#else

// Also used on x86 when the compiler lacks GNU inline assembly, so 0 can mean that the precision
// cannot be read.
int X87SignificandBits() { return 0; }
void UseExtendedPrecision() {}

#endif

}  // namespace dk
