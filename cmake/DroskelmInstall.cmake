# Where `cmake --install` puts the game: the program and the tools in
# DROSKELM_GAME_INSTALL_DIR (bin/, or games/ in the Debian package), the
# shipped maze and textures in DROSKELM_DATA_INSTALL_DIR (share/droskelm, or
# share/games/droskelm: the game finds them from its own folder), a desktop
# entry, an icon, and man pages that help2man writes from the text of each
# program's --help.

install(TARGETS droskelm RUNTIME DESTINATION ${DROSKELM_GAME_INSTALL_DIR})
if(TARGET droskelm_console)
  install(TARGETS droskelm_console RUNTIME DESTINATION ${DROSKELM_GAME_INSTALL_DIR})
endif()
install(DIRECTORY data/ DESTINATION ${DROSKELM_DATA_INSTALL_DIR})

# The tools, whatever programs tools/ builds. tools/CMakeLists.txt installs
# them beside the game itself; the install test checks that each one is there.
set(DROSKELM_TOOL_TARGETS "")
if(EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/tools/CMakeLists.txt")
  get_property(tool_targets DIRECTORY tools PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t IN LISTS tool_targets)
    get_target_property(type ${t} TYPE)
    if(type STREQUAL "EXECUTABLE")
      list(APPEND DROSKELM_TOOL_TARGETS ${t})
    endif()
  endforeach()
endif()

if(NOT WIN32)
  install(FILES dist/droskelm.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES dist/droskelm.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endif()

# The man pages, gzipped (-9n: the most, and no time stamp, so the same
# build makes the same bytes) where DROSKELM_MAN_GZIP asks, as a package
# ships them.
option(DROSKELM_MAN_GZIP "Install the man pages gzipped" OFF)
set(DROSKELM_TOOL_MAN_NAMES
  "droskelm-mapgen=make a maze for droskelm, the same maze for the same seed"
  "droskelm-mapcheck=check a droskelm map the way the game reads it and draw it as a PNG"
  "droskelm-texconv=convert between PNG pictures and droskelm texture files"
  "droskelm-texgen=paint droskelm's shipped textures")
find_program(HELP2MAN help2man)
find_program(GZIP gzip)
# help2man runs the program for its --help, which a cross build cannot.
set(DROSKELM_MAN_PAGE "")
if(HELP2MAN AND NOT CMAKE_CROSSCOMPILING)
  set(man_pages "")
  # One page: the program `target`, its section and one-line name, and the
  # help2man options that shape it.
  function(droskelm_man_page target section name)
    set(page "${CMAKE_CURRENT_BINARY_DIR}/man/${target}.${section}")
    set(installed "${page}")
    set(commands COMMAND "${CMAKE_COMMAND}" -E make_directory "${CMAKE_CURRENT_BINARY_DIR}/man"
                 COMMAND "${HELP2MAN}" --no-info --section ${section} --version-string "${PROJECT_VERSION}"
                         --name "${name}" ${ARGN} --output "${page}" "$<TARGET_FILE:${target}>")
    if(DROSKELM_MAN_GZIP)
      if(NOT GZIP)
        message(FATAL_ERROR "DROSKELM_MAN_GZIP needs gzip")
      endif()
      set(installed "${page}.gz")
      list(APPEND commands COMMAND "${GZIP}" -9nf "${page}")
    endif()
    add_custom_command(OUTPUT "${installed}" ${commands}
      DEPENDS ${target} ${DROSKELM_MAN_DEPENDS}
      COMMENT "Writing the man page of ${target} from its --help"
      VERBATIM)
    install(FILES "${installed}" DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
    set(man_pages ${man_pages} "${installed}" PARENT_SCOPE)
    set(last_man_page "${page}" PARENT_SCOPE)
  endfunction()

  # The sections that --help has no room for, with the installed data folder.
  configure_file(dist/droskelm.h2m.in "${CMAKE_CURRENT_BINARY_DIR}/droskelm.h2m" @ONLY)
  set(DROSKELM_MAN_DEPENDS "${CMAKE_CURRENT_BINARY_DIR}/droskelm.h2m")
  droskelm_man_page(droskelm 6 "a first-person dungeon game" --include "${CMAKE_CURRENT_BINARY_DIR}/droskelm.h2m")
  set(DROSKELM_MAN_PAGE "${last_man_page}")
  set(DROSKELM_MAN_DEPENDS "")
  foreach(entry IN LISTS DROSKELM_TOOL_MAN_NAMES)
    string(REGEX REPLACE "=.*" "" tool "${entry}")
    string(REGEX REPLACE "^[^=]*=" "" name "${entry}")
    if(TARGET ${tool})
      droskelm_man_page(${tool} 6 "${name}")
    endif()
  endforeach()
  add_custom_target(droskelm_man ALL DEPENDS ${man_pages})
elseif(NOT CMAKE_CROSSCOMPILING)
  message(WARNING "help2man not found: no man page (scripts/install-deps installs it)")
endif()

# The install test checks for what this file promised. A cross build's
# installed game runs under the emulator (DROSKELM_EMULATOR, its words
# separated by commas; empty for a native build).
if(TARGET test_e2e)
  string(REPLACE ";" "," tool_list "${DROSKELM_TOOL_TARGETS}")
  set(emulator_list "")
  if(CMAKE_CROSSCOMPILING AND CMAKE_CROSSCOMPILING_EMULATOR)
    string(REPLACE ";" "," emulator_list "${CMAKE_CROSSCOMPILING_EMULATOR}")
  endif()
  target_compile_definitions(test_e2e PRIVATE
    DROSKELM_BUILD_DIR="${CMAKE_CURRENT_BINARY_DIR}"
    DROSKELM_CMAKE="${CMAKE_COMMAND}"
    DROSKELM_TOOLS="${tool_list}"
    DROSKELM_EMULATOR="${emulator_list}"
    DROSKELM_MAN_PAGE="${DROSKELM_MAN_PAGE}"
    DROSKELM_GAME_INSTALL_DIR="${DROSKELM_GAME_INSTALL_DIR}"
    DROSKELM_DATA_INSTALL_DIR="${DROSKELM_DATA_INSTALL_DIR}")
endif()

include(cmake/DroskelmPackage.cmake)
