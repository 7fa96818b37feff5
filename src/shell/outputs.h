// The outputs a run asks for (the demo, the trace, the dumped frames, the
// window's present log, the timedemo line on standard output), checked
// before anything is opened.
#pragma once

#include "shell/cli.h"
#include "world/data_files.h"

namespace dk {

// Names the run's inputs to the output files (ProtectInputs), then refuses,
// with one OutputError, an output that cannot be written or must not be:
// an impossible name, a folder, device or pipe, one of the run's inputs
// under any name (links, bind mounts, a data file's name in another case),
// two outputs into one file, a dumped frame that would land on another
// output or an input, and standard output that is a file of the run.
void CheckOutputs(const RunOptions& options, const DataDir& data);

}  // namespace dk
