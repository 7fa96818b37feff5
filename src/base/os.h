// The few calls where Linux and Windows differ, each in the way of its own
// system, so that the rest of the game needs neither's headers: where the
// running program lies, the local time, files by path (wide at the Windows
// API), the user's own folders, the standard streams, and the x87's
// precision.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace dk {

// The running program's own file (for the data installed beside it); empty
// where the system does not say.
std::filesystem::path ExecutablePath();

// Paths are UTF-8 text inside the game: a path from such text, and the
// text of a path (for messages and names). On Windows, where a plain
// std::string would be read in the system's code page, they convert to and
// from the wide names; on Linux the bytes pass as they are.
std::filesystem::path PathFromUtf8(std::string_view utf8);
std::string Utf8OfPath(const std::filesystem::path& path);

// The program's arguments as UTF-8: on Windows read again from the wide
// command line (the code page would lose what it has no letter for) and
// argv pointed at them, kept for the life of the program. Nothing on Linux.
void UseUtf8Arguments(int& argc, char**& argv);

// `when` by the local wall clock; false where the system cannot convert it.
bool LocalTime(std::time_t when, std::tm& local);

// What a path leads to: Error is the errno of a failed look (0 when it is
// there), then whether it is a folder or a regular file, and its size.
struct PathStatus {
  int Error = 0;
  bool Folder = false;
  bool Regular = false;
  std::uintmax_t Size = 0;
};
PathStatus StatPath(const std::filesystem::path& path);

// std::fopen of a path, which on Windows takes the wide name.
std::FILE* OpenFile(const std::filesystem::path& path, const char* mode);

// The folders the system itself names for what is the player's: on Windows
// the user's application data folder (for the settings) and pictures folder
// (for F12's screenshots). None on Linux, where the XDG base-directory rules
// say where (base/files.h), and where Windows names no such folder.
enum class UserFolder { ApplicationData, Pictures };
std::optional<std::filesystem::path> SystemUserFolder(UserFolder which);

// The file operations of an output written whole (base/output_file.h), on
// file descriptors, each reporting as the POSIX call does (-1 and errno, or
// an errno): a new file that must not exist yet, not inherited by programs
// the game starts; a write of at most `size` bytes; the atomic replacement
// of `target` by `from` (rename, MoveFileExW with MOVEFILE_REPLACE_EXISTING
// on Windows); and the process's number, for names of its own.
int OpenNewFile(const std::filesystem::path& path);
long long WriteSome(int fd, const void* bytes, std::size_t size);
int CloseFile(int fd);
int ReplaceFileAtomically(const std::filesystem::path& from, const std::filesystem::path& target);
void RemoveFile(const std::filesystem::path& path);
long ProcessId();
inline constexpr int kStandardOutputFd = 1;

// The identity of the file a path leads to: its device and file number
// (its volume and file index on Windows); none where it is not there. And
// that of standard output where it is a regular file (none for a terminal,
// a pipe or a device).
struct FileId {
  std::uint64_t Device = 0;
  std::uint64_t Index = 0;
  bool operator==(const FileId& o) const { return Device == o.Device && Index == o.Index; }
  bool operator<(const FileId& o) const { return Device != o.Device ? Device < o.Device : Index < o.Index; }
};
std::optional<FileId> FileIdOf(const std::filesystem::path& path);
std::optional<FileId> StandardOutputFileId();

// The machine's name (empty where it has none), and whether the process
// `pid` has ended (false while it runs, and where that cannot be told).
std::string HostName();
bool ProcessIsGone(long pid);

// Windows' console events that end a run, as the signals that stand for
// them: Ctrl+C as SIGINT, Ctrl+Break as SIGBREAK, the console closed, the
// user logging off and the machine shutting down as SIGTERM. The handler
// runs on a thread of its own; after a close, log-off or shut-down Windows
// ends the process once the handler returns, so there it waits for the run
// to end (the system's grace is a few seconds). Nothing on Linux, where
// they are signals.
void CatchConsoleEnds(void (*on_end)(int signal));

// Standard input, output or error closed by whoever started the program
// would hand their numbers to the first files it opens: each closed one is
// opened on the null device instead. False when that fails.
bool OpenClosedStandardStreams();

// The x87's precision control, as the significand bits it rounds to (64,
// 53 or 24); 0 where the processor has no x87. The game's reals need 64,
// which Linux starts every program with and some Windows runtimes do not:
// UseExtendedPrecision sets it for the calling thread.
int X87SignificandBits();
void UseExtendedPrecision();

}  // namespace dk
