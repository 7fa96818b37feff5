# What the Windows build (the windows preset, cmake/mingw-w64-x86_64.cmake)
# takes from this machine besides the libraries built for it: CLI11's
# headers, and GoogleTest built from Debian's source.

# CLI11 is headers only. Its Debian package config would put /usr/include,
# with its Linux headers, on the cross compiler's path, so the headers are
# copied into the build and a config beside them names that copy alone.
find_path(DROSKELM_CLI11_INCLUDE CLI/CLI.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
file(COPY "${DROSKELM_CLI11_INCLUDE}/CLI" DESTINATION "${CMAKE_BINARY_DIR}/cli11/include")
file(WRITE "${CMAKE_BINARY_DIR}/cli11/CLI11Config.cmake"
"if(NOT TARGET CLI11::CLI11)
  add_library(CLI11::CLI11 INTERFACE IMPORTED GLOBAL)
  set_target_properties(CLI11::CLI11 PROPERTIES INTERFACE_INCLUDE_DIRECTORIES \"${CMAKE_BINARY_DIR}/cli11/include\")
endif()
")
set(CLI11_DIR "${CMAKE_BINARY_DIR}/cli11" CACHE PATH "CLI11's config for the Windows build" FORCE)

# GoogleTest from its source (Debian's googletest), as static libraries of
# this build; a config beside them lets find_package(GTest) take them.
if(NOT DROSKELM_TESTS STREQUAL "OFF")
  if(NOT EXISTS /usr/src/googletest/CMakeLists.txt)
    message(FATAL_ERROR "GoogleTest's source is not in /usr/src/googletest (scripts/install-deps --windows installs it)")
  endif()
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL SYSTEM)
  file(WRITE "${CMAKE_BINARY_DIR}/gtest-config/GTestConfig.cmake" "# GoogleTest is built in this build's tree.\n")
  set(GTest_DIR "${CMAKE_BINARY_DIR}/gtest-config" CACHE PATH "GoogleTest's config for the Windows build" FORCE)
endif()
