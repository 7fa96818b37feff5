# 64-bit ARM Linux with Debian's cross compiler (g++-aarch64-linux-gnu) and
# the arm64 -dev packages of Debian's multiarch (scripts/install-deps
# --cross). The programs run under qemu's user mode, so ctest runs the tests
# here without binfmt.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
# Multiarch: the arm64 libraries live in /usr/lib/aarch64-linux-gnu, the
# headers in /usr/include beside the build machine's.
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu /usr)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The programs find their loader and libraries where the arm64 packages put
# them (/lib/ld-linux-aarch64.so.1, /lib/aarch64-linux-gnu), so the emulator
# looks for them there too (-L /). Not -L /usr/aarch64-linux-gnu: that gives
# the cross compiler's own loader (libc6-arm64-cross) with the arm64
# package's C library (libc6:arm64), two builds of glibc whose private
# layout differs, and a fork() in such a program never returns in the child
# (its walk of the thread stacks goes round for ever).
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /)
