// The files a run writes (the demo, the trace, pictures): each is written
// under a temporary name beside its target and renamed over it only once it
// is complete, with every write and the close checked. A run that fails or
// is killed thus never leaves a cut file under the target's name, nor
// destroys what was there.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "base/files.h"

namespace dk {

// An output that cannot be written, or must not be: the message names the
// file and says why. Reported like every other file problem.
class OutputError : public LoadError {
 public:
  // `error`: the errno of a write that failed, 0 for a refusal.
  explicit OutputError(const std::string& message, int error = 0) : LoadError(message), error_(error) {}
  int Error() const { return error_; }

 private:
  int error_;
};

// The name that stands for standard output where an output allows it.
inline constexpr const char* kStandardOutputName = "-";

// Refuses a target that is no place for a file: a folder, a device, a named
// pipe (whose open would wait for a reader for ever). `noun` names the output
// in the message ("trace file"). Nothing is opened or made.
void CheckOutputTarget(const std::filesystem::path& target, const std::string& noun);

// True when `a` and `b` are the same existing file, whatever the paths.
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b);

class OutputFile {
 public:
  // Opens the temporary file beside `target` (beside the file a symbolic
  // link leads to). With `allow_standard_output`, the name "-" writes to
  // standard output directly. Throws OutputError.
  OutputFile(std::filesystem::path target, std::string noun, bool allow_standard_output = false);
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  // An output never committed is removed; the target stays as it was.
  ~OutputFile();

  void Write(std::string_view bytes);
  // The output is complete: closes it and renames it over the target.
  void Commit();
  // Gives up: removes the temporary file, leaves the target as it was.
  void Discard();

  const std::filesystem::path& Target() const { return target_; }
  bool Open() const { return fd_ >= 0; }

 private:
  [[noreturn]] void Fail(int err);

  std::filesystem::path target_;
  std::filesystem::path place_;  // where it goes: the target, symbolic links followed
  std::filesystem::path temp_;
  std::string noun_;
  int fd_ = -1;
  bool standard_output_ = false;
};

// A whole output at once (a picture): the same way, in one go.
void WriteOutputFile(const std::filesystem::path& target, std::string_view bytes, const std::string& noun);

}  // namespace dk
