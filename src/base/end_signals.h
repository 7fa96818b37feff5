// The signals that ask a run to end (SIGTERM, SIGINT, SIGHUP, SIGQUIT) are
// caught, so the run can end through its shut-down and finish what it writes
// instead of dying with a half-written demo; and the last words for an end
// that allows no shut-down at all (the display went away).
#pragma once

#include <functional>
#include <string>

namespace dk {

// Catches the four signals, those not ignored already (a run under nohup
// keeps ignoring SIGHUP). A second signal of a kind already caught ends the
// process at once, as if nothing had been caught.
void CatchEndSignals();

// The signal caught and not yet taken, or 0; taking it leaves 0 for every
// later caller, so that only one place acts on it.
int TakeEndSignal();

// "SIGTERM" and so on.
std::string SignalName(int signal);

// What to do when the run cannot go on and cannot unwind (the connection to
// the display is gone): finish what can be finished, and say what was kept
// (or nothing). Runs at most once; a failure is said instead.
void SetLastWords(std::function<std::string()> last_words);
std::string SayLastWords();

}  // namespace dk
