#include "base/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace dk {

namespace fs = std::filesystem;

namespace {

std::string Reason(int err) { return std::strerror(err); }

}  // namespace

void CheckOutputTarget(const fs::path& target, const std::string& noun) {
  struct stat st {};
  if (::stat(target.c_str(), &st) != 0) return;  // not there yet (or unreachable: the open will say)
  if (S_ISDIR(st.st_mode)) throw OutputError(target.string() + ": cannot write the " + noun + ": it is a folder");
  if (!S_ISREG(st.st_mode)) {
    throw OutputError(target.string() + ": cannot write the " + noun +
                      ": it is not a regular file (a device or a pipe)");
  }
}

bool SameFile(const fs::path& a, const fs::path& b) {
  struct stat sa {}, sb {};
  if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

OutputFile::OutputFile(fs::path target, std::string noun, bool allow_standard_output)
    : target_(std::move(target)), noun_(std::move(noun)) {
  if (allow_standard_output && target_ == kStandardOutputName) {
    standard_output_ = true;
    fd_ = STDOUT_FILENO;
    return;
  }
  CheckOutputTarget(target_, noun_);
  place_ = target_;
  std::error_code ec;
  if (fs::is_symlink(target_, ec)) {
    const fs::path real = fs::canonical(target_, ec);
    if (!ec) place_ = real;
  }
  // Hidden, beside the target (so the rename stays on one file system), and
  // a name of its own so that no existing file is ever opened.
  static std::atomic<unsigned> serial{0};
  const fs::path folder = place_.has_parent_path() ? place_.parent_path() : fs::path(".");
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = ".";
    name += place_.filename().string();
    name += ".part-";
    name += std::to_string(::getpid());
    name += '-';
    name += std::to_string(serial++);
    temp_ = folder / name;
    fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ >= 0 || errno != EEXIST) break;
  }
  if (fd_ < 0) {
    const int err = errno;
    temp_.clear();
    Fail(err);
  }
}

OutputFile::~OutputFile() { Discard(); }

void OutputFile::Fail(int err) {
  const std::string name = standard_output_ ? std::string("standard output") : target_.string();
  const std::string message = name + ": cannot write the " + noun_ + " (" + Reason(err) + ")";
  Discard();
  throw OutputError(message, err);
}

void OutputFile::Write(std::string_view bytes) {
  if (fd_ < 0) throw OutputError(target_.string() + ": cannot write the " + noun_ + " (it is closed)");
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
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
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) {
    const int err = errno;
    Fail(err);
  }
  if (std::rename(temp_.c_str(), place_.c_str()) != 0) {
    const int err = errno;
    Fail(err);
  }
  temp_.clear();
}

void OutputFile::Discard() {
  if (standard_output_) {
    fd_ = -1;
    return;
  }
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!temp_.empty()) {
    ::unlink(temp_.c_str());
    temp_.clear();
  }
}

void WriteOutputFile(const fs::path& target, std::string_view bytes, const std::string& noun) {
  OutputFile out(target, noun);
  out.Write(bytes);
  out.Commit();
}

}  // namespace dk
