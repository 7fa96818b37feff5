// The files a run writes (the demo, the trace, pictures): each is written
// to a temporary file in its target's folder and renamed over the target only
// once it is complete, with every write and the close checked. A run that
// fails leaves no cut file under the target's name, nor destroys what was
// there; a run that is killed leaves nothing at all where the system lets
// the temporary file be made without a name, and elsewhere what it leaves is
// removed by the next run that writes in that folder.
//
// No output may become one of the run's inputs or another of its outputs:
// the shell names the inputs once (ProtectInputs), and every output is
// checked against them and against the outputs open, by identity for a file
// that exists and by its folder's identity and its name for a new one.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

// A file of the run that no output may replace, with what it is for in
// messages ("the map file"). One that does not exist is left out.
struct ProtectedFile {
  std::filesystem::path Path;
  std::string What;
};

// A name that the game finds in any case in `Folder`: an output there whose
// name differs from `Name` only in case would be read in its place.
struct ProtectedName {
  std::filesystem::path Folder;
  std::string Name;
  std::string What;
};

// Names this run's inputs for every later check (replacing any named
// before). Each is taken by its identity now.
void ProtectInputs(const std::vector<ProtectedFile>& files, const std::vector<ProtectedName>& names);

// Refuses a target that is no place for this output: an empty name or one
// that names a folder, a name too long for its file system, a folder, a
// device or a named pipe (whose open would wait for a reader for ever), an
// input of the run under any name (a hard or symbolic link, a bind mount, a
// data file's name in another case), or an output open now. `noun` names the
// output in the message ("trace file"). Nothing is opened or made.
void CheckOutputTarget(const std::filesystem::path& target, const std::string& noun);

// The same for standard output, when it carries data: a regular file there
// must be neither an input nor an output of the run, open now or to be
// opened (`later`: each path with its noun).
void CheckStandardOutput(const std::string& noun,
                         const std::vector<std::pair<std::filesystem::path, std::string>>& later = {});

// Where writing `target` lands: the target with every symbolic link of its
// last part followed, also one that leads to a file not made yet.
std::filesystem::path OutputPlace(const std::filesystem::path& target);

// The name of the temporary file of process `pid` numbered `serial`, where
// it has one: short (".droskelm-HOST-PID-N.part", HOST a hash of the host's
// name), so that a target named as long as the file system allows has one.
std::string TemporaryFileName(long pid, unsigned serial);

// True when `a` and `b` are the same existing file, whatever the paths.
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b);

// True when `a` and `b` name one place: the same existing file, or the same
// name in the same folder (however that folder is reached).
bool SamePlace(const std::filesystem::path& a, const std::filesystem::path& b);

class OutputFile {
 public:
  // Checks the target (CheckOutputTarget) and opens the temporary file in
  // the folder where it lands. With `allow_standard_output`, the name "-"
  // writes to standard output directly. Throws OutputError.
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
  std::filesystem::path temp_;   // the temporary file's name, once it has one
  std::string noun_;
  int fd_ = -1;
  bool unnamed_ = false;  // the temporary file has no name until Commit
  bool standard_output_ = false;
};

// A whole output at once (a picture): the same way, in one go.
void WriteOutputFile(const std::filesystem::path& target, std::string_view bytes, const std::string& noun);

}  // namespace dk
