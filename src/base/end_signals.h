// The signals that ask a run to end (SIGTERM, SIGINT, SIGHUP, SIGQUIT) are
// caught, so the run can end through its shut-down and finish what it writes
// instead of dying with a half-written demo; the signals of a write that
// cannot go on (SIGPIPE, SIGXFSZ) are turned into the write's own error; and
// the last words for an end that allows no shut-down at all (the display
// went away).
#pragma once

#include <functional>
#include <string>

namespace dk {

// Catches the four signals, those not ignored already (a run under nohup
// keeps ignoring SIGHUP), and keeps catching them to the end of the run: a
// terminal that closes sends SIGHUP twice, an impatient player presses
// Ctrl+C twice, and neither second signal may end the run before its
// shut-down has written the recording. Only SIGQUIT (Ctrl+\) after a first
// signal ends the process at once, for a shut-down that cannot finish.
//
// Also catches SIGPIPE and SIGXFSZ without acting on them, so that a write
// to a pipe nobody reads any more, or past the file size limit, fails with
// EPIPE or EFBIG and is reported as a write error, instead of killing the
// run without a word.
//
// On Windows the console's events stand for the signals: Ctrl+C (SIGINT),
// Ctrl+Break (SIGBREAK), the console closed, logging off or shutting down
// (SIGTERM) end the run through its shut-down in the same way.
void CatchEndSignals();

// The signal caught first and not yet taken, or 0; taking it leaves 0 for
// every later caller, so that only one place acts on it.
int TakeEndSignal();
// True while a signal caught waits to be taken (a pause ends for it).
bool EndSignalWaiting();

// "SIGTERM" and so on.
std::string SignalName(int signal);

// The signal whose default action a write failing with `error` (an errno)
// stands in for: SIGPIPE for EPIPE, SIGXFSZ for EFBIG; 0 for any other.
int SignalOfWriteError(int error);

// What to do when the run cannot go on and cannot unwind (the connection to
// the display is gone): finish what can be finished, and say what was kept
// (or nothing). Runs at most once; a failure is said instead.
void SetLastWords(std::function<std::string()> last_words);
std::string SayLastWords();

}  // namespace dk
