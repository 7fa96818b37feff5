#include "base/output_file.h"

#ifndef _WIN32
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <optional>
#include <set>
#include <utility>

#include "base/os.h"

namespace dk {

namespace fs = std::filesystem;

namespace {

std::string Reason(int err) { return std::strerror(err); }

bool EqualsInAnyCase(const std::string& a, const std::string& b) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) {
           return lower(x) == lower(y);
         });
}

// ---- the identity of a file (base/os.h: device and inode, or volume and index) ----

using Identity = FileId;

std::optional<Identity> IdentityOf(const fs::path& path) { return FileIdOf(path); }

fs::path FolderOf(const fs::path& place) { return place.has_parent_path() ? place.parent_path() : fs::path("."); }

// The one place an output lands: the file itself where it exists, else its
// name in its folder (however that folder is reached).
struct Place {
  std::optional<Identity> File;
  std::optional<Identity> Folder;
  std::string Name;

  static Place Of(const fs::path& target) {
    const fs::path place = OutputPlace(target);
    return Place{IdentityOf(place), IdentityOf(FolderOf(place)), Utf8OfPath(place.filename())};
  }
  bool operator==(const Place& o) const {
    if (File && o.File) return *File == *o.File;
    return Folder && o.Folder && *Folder == *o.Folder && Name == o.Name;
  }
};

// ---- what no output may become --------------------------------------------------

struct GuardedFile {
  Identity Id;
  std::string What;
};
struct GuardedName {
  Identity Folder;
  std::string Name;
  std::string What;
};
struct OpenOutput {
  const OutputFile* File;
  Place Where;
  std::string Noun;
};

struct Guard {
  std::vector<GuardedFile> Files;
  std::vector<GuardedName> Names;
  std::vector<OpenOutput> Open;
};

Guard& TheGuard() {
  static Guard guard;
  return guard;
}

void Claim(const OutputFile* file, const fs::path& target, const std::string& noun) {
  TheGuard().Open.push_back({file, Place::Of(target), noun});
}

void Release(const OutputFile* file) {
  auto& open = TheGuard().Open;
  open.erase(std::remove_if(open.begin(), open.end(), [file](const OpenOutput& o) { return o.File == file; }),
             open.end());
}

// ---- POSIX: the temporary file ----------------------------------------------------
//
// Made without a name (O_TMPFILE) where the file system allows it, and given
// one only once whole, just before the rename: a killed run leaves nothing.
// Elsewhere it is named ".droskelm-HOST-PID-N.part", short so that a target
// whose name is as long as the file system allows still has one, and with the
// host and process so that a later run can tell a dead process's leftover.

std::string HostTag() {
  const std::string host = HostName();
  std::uint32_t hash = 2166136261u;  // FNV-1a
  for (const char c : host) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  char tag[9];
  std::snprintf(tag, sizeof tag, "%08x", hash);
  return tag;
}

const std::string& OwnHostTag() {
  static const std::string tag = HostTag();
  return tag;
}

std::string TemporaryName() {
  static std::atomic<unsigned> serial{0};
  return TemporaryFileName(ProcessId(), serial++);
}

// The process that left `name`, when it is a temporary file of this host.
std::optional<long> LeftoverOf(const std::string& name) {
  const std::string head = ".droskelm-" + OwnHostTag() + "-";
  const std::string tail = ".part";
  if (name.size() <= head.size() + tail.size() || name.rfind(head, 0) != 0 ||
      name.compare(name.size() - tail.size(), tail.size(), tail) != 0) {
    return std::nullopt;
  }
  const std::string middle = name.substr(head.size(), name.size() - head.size() - tail.size());
  const auto dash = middle.find('-');
  if (dash == 0 || dash == std::string::npos || dash > 9 ||
      middle.find_first_not_of("0123456789-") != std::string::npos) {
    return std::nullopt;
  }
  return std::stol(middle.substr(0, dash));
}

// Removes, once a run for each folder, the temporary files in `folder` that
// runs of this host which have died left there: a regular file of this
// user, of a process that is gone. A live process's file is never touched.
void RemoveLeftovers(const fs::path& folder) {
  // By name and identity: a folder made anew where one was is another one.
  static std::set<std::pair<Identity, std::string>> swept;
  const auto id = IdentityOf(folder);
  if (!id || !swept.insert({*id, Utf8OfPath(folder)}).second) return;
#ifdef _WIN32
  // The folders a player writes to are the player's own.
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    const auto pid = LeftoverOf(Utf8OfPath(entry.path().filename()));
    if (!pid || *pid == ProcessId() || *pid <= 0) continue;
    std::error_code kind;
    if (entry.is_symlink(kind) || !entry.is_regular_file(kind) || !ProcessIsGone(*pid)) continue;
    RemoveFile(entry.path());
  }
#else
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  while (const dirent* entry = ::readdir(dir)) {
    const auto pid = LeftoverOf(entry->d_name);
    if (!pid || *pid == ProcessId() || *pid <= 0) continue;
    const fs::path path = folder / entry->d_name;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) continue;
    if (!ProcessIsGone(*pid)) continue;
    ::unlink(path.c_str());
  }
  ::closedir(dir);
#endif
}

#ifdef _WIN32

// Windows has no unnamed files that can be named later: every output starts
// named.
int OpenUnnamed(const fs::path&) { return -1; }
fs::path NameUnnamed(int, const fs::path&) {
  errno = ENOSYS;
  return {};
}

#else

// The path by which an open unnamed file is given a name.
std::string OwnDescriptorPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// An unnamed file in `folder`, or -1 where there is none to be had (the file
// system or the kernel cannot, or no /proc to name it by later).
int OpenUnnamed(const fs::path& folder) {
#ifdef O_TMPFILE
  const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd < 0) return -1;
  if (::access(OwnDescriptorPath(fd).c_str(), F_OK) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
#else
  (void)folder;
  return -1;
#endif
}

// Gives the unnamed file `fd` a fresh name in `folder`; the name, or empty
// with errno set.
fs::path NameUnnamed(int fd, const fs::path& folder) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path name = folder / TemporaryName();
    if (::linkat(AT_FDCWD, OwnDescriptorPath(fd).c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return name;
    if (errno != EEXIST) break;
  }
  return {};
}

#endif

// A named temporary file in `folder`: its descriptor and name, or -1 with errno set.
int OpenNamed(const fs::path& folder, fs::path* name) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    *name = folder / TemporaryName();
    const int fd = OpenNewFile(*name);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace

std::string TemporaryFileName(long pid, unsigned serial) {
  return ".droskelm-" + OwnHostTag() + "-" + std::to_string(pid) + "-" + std::to_string(serial) + ".part";
}

// ---- where an output goes, and whether it may -------------------------------------

fs::path OutputPlace(const fs::path& target) {
  fs::path place = target;
  // As many links as the system follows in one path; a longer chain is left
  // for the stat of the checks to report as a loop.
  for (int hops = 0; hops < 40; ++hops) {
#ifdef _WIN32
    std::error_code ec;
    if (!fs::is_symlink(place, ec)) break;
    const fs::path leads = fs::read_symlink(place, ec);
    if (ec || leads.empty()) break;
#else
    struct stat st {};
    if (::lstat(place.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
    char link[PATH_MAX];
    const ssize_t n = ::readlink(place.c_str(), link, sizeof link);
    if (n <= 0 || static_cast<std::size_t>(n) >= sizeof link) break;
    const fs::path leads(std::string(link, static_cast<std::size_t>(n)));
#endif
    place = leads.is_absolute() || !place.has_parent_path() ? leads : place.parent_path() / leads;
  }
  return place;
}

void ProtectInputs(const std::vector<ProtectedFile>& files, const std::vector<ProtectedName>& names) {
  Guard& guard = TheGuard();
  guard.Files.clear();
  guard.Names.clear();
  for (const ProtectedFile& f : files) {
    // Only a regular file can be written over; a device (the settings file
    // /dev/null) is refused as an output anyway.
    if (!StatPath(f.Path).Regular) continue;
    if (const auto id = IdentityOf(f.Path)) guard.Files.push_back({*id, f.What});
  }
  for (const ProtectedName& n : names) {
    if (const auto folder = IdentityOf(n.Folder)) guard.Names.push_back({*folder, n.Name, n.What});
  }
}

void CheckOutputTarget(const fs::path& target, const std::string& noun) {
  const std::string cannot = Utf8OfPath(target) + ": cannot write the " + noun;
  if (target.empty()) throw OutputError("cannot write the " + noun + ": its name is empty");
  const fs::path place = OutputPlace(target);
  const std::string name = Utf8OfPath(place.filename());
  if (name.empty() || name == "." || name == "..") throw OutputError(cannot + ": it names a folder, not a file");
  const PathStatus st = StatPath(place);
  if (st.Error == 0) {
    if (st.Folder) throw OutputError(cannot + ": it is a folder");
    if (!st.Regular) throw OutputError(cannot + ": it is not a regular file (a device or a pipe)");
    const auto id = IdentityOf(place);
    for (const GuardedFile& f : TheGuard().Files) {
      if (id && f.Id == *id) throw OutputError(cannot + ": it is " + f.What + " of this run");
    }
  } else if (st.Error != ENOENT) {
    // A name too long for its file system, a loop of links, a closed folder.
    throw OutputError(cannot + " (" + Reason(st.Error) + ")", st.Error);
  }
  const Place where{IdentityOf(place), IdentityOf(FolderOf(place)), name};
  if (where.Folder) {
    for (const GuardedName& n : TheGuard().Names) {
      if (n.Folder == *where.Folder && EqualsInAnyCase(n.Name, name)) {
        throw OutputError(cannot + ": the game would read it as " + n.What +
                          " (it finds its files by name in any case)");
      }
    }
  }
  for (const OpenOutput& o : TheGuard().Open) {
    if (o.Where == where) throw OutputError(cannot + ": it is the " + o.Noun + " of this run");
  }
}

void CheckStandardOutput(const std::string& noun, const std::vector<std::pair<fs::path, std::string>>& later) {
  const auto out = StandardOutputFileId();
  if (!out) return;  // a terminal, a pipe, /dev/null
  const std::string cannot = std::string("standard output: cannot write the ") + noun;
  const Identity id = *out;
  for (const GuardedFile& f : TheGuard().Files) {
    if (f.Id == id) throw OutputError(cannot + ": it is " + f.What + " of this run");
  }
  for (const OpenOutput& o : TheGuard().Open) {
    if (o.Where.File && *o.Where.File == id) throw OutputError(cannot + ": it is the " + o.Noun + " of this run");
  }
  for (const auto& [path, other] : later) {
    const auto other_id = IdentityOf(OutputPlace(path));
    if (other_id && *other_id == id) throw OutputError(cannot + ": it is the " + other + " of this run");
  }
}

bool SameFile(const fs::path& a, const fs::path& b) {
  const auto ia = IdentityOf(a), ib = IdentityOf(b);
  return ia && ib && *ia == *ib;
}

bool SamePlace(const fs::path& a, const fs::path& b) { return Place::Of(a) == Place::Of(b); }

// ---- the output -----------------------------------------------------------------------

OutputFile::OutputFile(fs::path target, std::string noun, bool allow_standard_output)
    : target_(std::move(target)), noun_(std::move(noun)) {
  if (allow_standard_output && target_ == kStandardOutputName) {
    CheckStandardOutput(noun_);
    standard_output_ = true;
    fd_ = kStandardOutputFd;
    return;
  }
  CheckOutputTarget(target_, noun_);
  place_ = OutputPlace(target_);
  const fs::path folder = FolderOf(place_);
  RemoveLeftovers(folder);
  fd_ = OpenUnnamed(folder);
  unnamed_ = fd_ >= 0;
  if (!unnamed_) fd_ = OpenNamed(folder, &temp_);
  if (fd_ < 0) {
    const int err = errno;
    temp_.clear();
    Fail(err);
  }
  Claim(this, target_, noun_);
}

OutputFile::~OutputFile() {
  Discard();
  Release(this);
}

void OutputFile::Fail(int err) {
  const std::string name = standard_output_ ? std::string("standard output") : Utf8OfPath(target_);
  const std::string message = name + ": cannot write the " + noun_ + " (" + Reason(err) + ")";
  Discard();
  throw OutputError(message, err);
}

void OutputFile::Write(std::string_view bytes) {
  if (fd_ < 0) throw OutputError(Utf8OfPath(target_) + ": cannot write the " + noun_ + " (it is closed)");
  while (!bytes.empty()) {
    const long long n = WriteSome(fd_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) Fail(n < 0 ? errno : EIO);
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

void OutputFile::Commit() {
  if (fd_ < 0) return;
  if (standard_output_) {
    fd_ = -1;
    return;
  }
  if (unnamed_) {
    // Whole: now it gets a name, beside the target, for the rename (a link
    // cannot replace a file).
    temp_ = NameUnnamed(fd_, FolderOf(place_));
    if (temp_.empty()) {
      const int err = errno;
      Fail(err);
    }
  }
  const int fd = fd_;
  fd_ = -1;
  if (CloseFile(fd) != 0) {
    const int err = errno;
    Fail(err);
  }
  if (const int err = ReplaceFileAtomically(temp_, place_); err != 0) Fail(err);
  temp_.clear();
}

void OutputFile::Discard() {
  if (standard_output_) {
    fd_ = -1;
    return;
  }
  if (fd_ >= 0) {
    CloseFile(fd_);
    fd_ = -1;
  }
  if (!temp_.empty()) {
    RemoveFile(temp_);
    temp_.clear();
  }
}

void WriteOutputFile(const fs::path& target, std::string_view bytes, const std::string& noun) {
  OutputFile out(target, noun);
  out.Write(bytes);
  out.Commit();
}

}  // namespace dk
