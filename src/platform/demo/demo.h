// Demos: a whole run written down and played back bit for bit.
//
// The recorder wraps any platform and passes every call through, writing down
// which call the game made, the arguments of its requests and the answers it
// took. The player answers from the file. Given the same data files and seed,
// the game then makes the same calls in the same order and gets the same
// answers, so the replay is exact whatever the frame rate was. Neither knows
// the World: the shell hands in the seed, the data checksums and the world
// checksums as plain numbers. The file format is described in docs/DEMOS.md.
//
// The parts: every call as a demo keeps it, one row a call (demo_calls.h),
// the call stream (demo_stream.h), the file (demo_format.h), the recorder
// (demo_recorder.h) and the player (demo_player.h).
#pragma once

#include "platform/demo/demo_format.h"
#include "platform/demo/demo_player.h"
#include "platform/demo/demo_recorder.h"
