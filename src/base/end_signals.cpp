/*
 * Turns an ending signal into a number that ordinary code polls for: the handler records it, and
 * TakeEndSignal hands it out once. CatchEndSignals has to run first, or the signals keep their
 * earlier actions. A separate slot holds one callback for the last words, emptied as it is used.
 */
#include "base/end_signals.h"

#include <signal.h>

#include <csignal>
#include <exception>
#include <utility>

namespace dk {

namespace {

constexpr int kEndSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};

volatile std::sig_atomic_t caught_signal = 0;
volatile std::sig_atomic_t signal_taken = 0;

extern "C" void OnEndSignal(int signal) {
  // The first signal wins: a SIGINT after SIGTERM gets its default action back but leaves SIGTERM
  // recorded.
  if (caught_signal == 0) caught_signal = signal;
  // The next one of its kind is not caught: a run stuck in its shut-down
  // can still be ended.
  struct sigaction plain {};
  plain.sa_handler = SIG_DFL;
  sigemptyset(&plain.sa_mask);
  sigaction(signal, &plain, nullptr);
}

std::function<std::string()>& LastWords() {
  static std::function<std::string()> words;
  return words;
}

}  // namespace

void CatchEndSignals() {
  for (const int signal : kEndSignals) {
    struct sigaction old {};
    if (sigaction(signal, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
    struct sigaction catcher {};
    catcher.sa_handler = OnEndSignal;
    sigemptyset(&catcher.sa_mask);
    catcher.sa_flags = SA_RESTART;
    sigaction(signal, &catcher, nullptr);
  }
}

int TakeEndSignal() {
  const int signal = signal_taken != 0 ? 0 : static_cast<int>(caught_signal);
  if (signal != 0) signal_taken = 1;
  return signal;
}

std::string SignalName(int signal) {
  switch (signal) {
    case SIGTERM: return "SIGTERM";
    case SIGINT: return "SIGINT";
    case SIGHUP: return "SIGHUP";
    case SIGQUIT: return "SIGQUIT";
    default: return "signal " + std::to_string(signal);
  }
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
