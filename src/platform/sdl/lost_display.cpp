#include "platform/sdl/lost_display.h"

#include <SDL.h>

#ifndef _WIN32
#include <dlfcn.h>
#include <unistd.h>
#endif

#include <cstring>
#include <string>

#include "base/end_signals.h"

namespace dk {

#ifdef _WIN32

// Windows has no X server to lose: the window's own errors reach the game as
// SDL's events.
void WatchForLostDisplay() {}

#else

namespace {

// Xlib's types, without its headers: the handler takes a Display*.
using IoErrorHandler = int (*)(void*);
using SetIoErrorHandler = IoErrorHandler (*)(IoErrorHandler);

extern "C" int OnLostDisplay(void*) {
  // Xlib may not be called again from here, nor may the handler return.
  const std::string kept = SayLastWords();
  std::string line = "droskelm: the display went away (the connection to the X server broke)";
  if (!kept.empty()) line += "; " + kept;
  line += '\n';
  const ssize_t written = ::write(STDERR_FILENO, line.data(), line.size());
  static_cast<void>(written);
  ::_exit(1);
}

}  // namespace

void WatchForLostDisplay() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr || std::strcmp(driver, "x11") != 0) return;
  void* xlib = ::dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (xlib == nullptr) return;
  void* symbol = ::dlsym(xlib, "XSetIOErrorHandler");
  if (symbol != nullptr) {
    SetIoErrorHandler set = nullptr;
    std::memcpy(&set, &symbol, sizeof symbol);
    set(&OnLostDisplay);
  }
  ::dlclose(xlib);
}

#endif

}  // namespace dk
