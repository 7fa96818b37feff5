#include "base/end_signals.h"

#include <signal.h>

#include <cerrno>
#include <csignal>
#include <exception>
#include <utility>

#include "base/os.h"

namespace dk {

namespace {

volatile std::sig_atomic_t caught_signal = 0;
volatile std::sig_atomic_t signal_taken = 0;

#ifdef _WIN32

// ---- Windows: the console's events (base/os.h) ------------------------------------
//
// Ctrl+C, Ctrl+Break, the console closed, logging off: the first one asks
// the run to end, and those after it are the same request again. The run
// ends by its shut-down; a close or log-off waits for it.

void OnEndSignal(int signal) {
  if (caught_signal == 0) caught_signal = signal;
}

#else

// ---- POSIX: sigaction ---------------------------------------------------------

constexpr int kEndSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};
constexpr int kWriteSignals[] = {SIGPIPE, SIGXFSZ};

extern "C" void OnEndSignal(int signal) {
  if (caught_signal == 0) {
    caught_signal = signal;
    return;
  }
  // Another signal while the run ends is the same request again, and the
  // handler stays: the shut-down goes on. Ctrl+\ is the way out of one that
  // cannot finish.
  if (signal == SIGQUIT) {
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    sigemptyset(&plain.sa_mask);
    sigaction(SIGQUIT, &plain, nullptr);
    raise(SIGQUIT);  // delivered, with its default action, once this handler returns
  }
}

// Nothing to do: the write that raised it fails with EPIPE or EFBIG.
extern "C" void OnWriteSignal(int /*signal*/) {}

void Catch(int signal, void (*handler)(int)) {
  struct sigaction old {};
  if (sigaction(signal, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) return;
  struct sigaction catcher {};
  catcher.sa_handler = handler;
  // One handler at a time: a second end signal waits until the first is noted.
  sigemptyset(&catcher.sa_mask);
  for (const int end : kEndSignals) sigaddset(&catcher.sa_mask, end);
  catcher.sa_flags = SA_RESTART;
  sigaction(signal, &catcher, nullptr);
}

void CatchPosixSignals() {
  for (const int signal : kEndSignals) Catch(signal, OnEndSignal);
  for (const int signal : kWriteSignals) Catch(signal, OnWriteSignal);
}

#endif

std::function<std::string()>& LastWords() {
  static std::function<std::string()> words;
  return words;
}

}  // namespace

void CatchEndSignals() {
#ifdef _WIN32
  CatchConsoleEnds(&OnEndSignal);
#else
  CatchPosixSignals();
#endif
}

int TakeEndSignal() {
  const int signal = signal_taken != 0 ? 0 : static_cast<int>(caught_signal);
  if (signal != 0) signal_taken = 1;
  return signal;
}

bool EndSignalWaiting() { return signal_taken == 0 && caught_signal != 0; }

std::string SignalName(int signal) {
  switch (signal) {
    case SIGTERM: return "SIGTERM";
    case SIGINT: return "SIGINT";
#ifdef _WIN32
    case SIGBREAK: return "SIGBREAK";
#else
    case SIGHUP: return "SIGHUP";
    case SIGQUIT: return "SIGQUIT";
    case SIGPIPE: return "SIGPIPE";
    case SIGXFSZ: return "SIGXFSZ";
#endif
    default: return "signal " + std::to_string(signal);
  }
}

int SignalOfWriteError(int error) {
#ifdef _WIN32
  // Windows raises no signal for a write: its errors are only errors.
  (void)error;
  return 0;
#else
  if (error == EPIPE) return SIGPIPE;
  if (error == EFBIG) return SIGXFSZ;
  return 0;
#endif
}

void SetLastWords(std::function<std::string()> last_words) { LastWords() = std::move(last_words); }

std::string SayLastWords() {
  // The slot is emptied before the call, so words that end up here again find nothing to run.
  std::function<std::string()> words = std::move(LastWords());
  LastWords() = nullptr;
  if (!words) return {};
  try {
    return words();
  } catch (const std::exception& e) {
    return e.what();
  }
}

}  // namespace dk
