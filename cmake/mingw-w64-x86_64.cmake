# 64-bit Windows with Debian's MinGW-w64, the posix-threads variant (its
# libstdc++ has std::thread), and the libraries scripts/install-deps
# --windows builds from Debian's sources into $DROSKELM_WINDOWS_PREFIX
# (SDL2, libpng; zlib is Debian's libz-mingw-w64-dev). Everything links
# statically, so the programs need no DLL but Windows' own. The tests run
# under wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
if(DEFINED ENV{DROSKELM_WINDOWS_PREFIX})
  set(DROSKELM_WINDOWS_PREFIX "$ENV{DROSKELM_WINDOWS_PREFIX}")
else()
  set(DROSKELM_WINDOWS_PREFIX /usr/local/src/droskelm/mingw64)
endif()
# Only the MinGW tree and the libraries built for it: never /usr/include,
# whose Linux headers a package's config (Debian's CLI11's among them) would
# otherwise bring in.
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 "${DROSKELM_WINDOWS_PREFIX}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The static libraries (zlib's .a beside its import library).
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# wine runs the tests (cmake/wine-run says how).
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/wine-run")
# printf and the like of MinGW's own, which know the 80-bit long double
# (the tests compare with it), not those of the old msvcrt.
add_compile_definitions(__USE_MINGW_ANSI_STDIO=1)
# zlib's static library, not its import library (libz.dll.a) that the
# suffix alone would also take.
set(ZLIB_LIBRARY /usr/x86_64-w64-mingw32/lib/libz.a CACHE FILEPATH "zlib for MinGW, static")
