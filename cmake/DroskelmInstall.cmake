# Where `cmake --install` puts the game: the program and the tools in bin/,
# the shipped maze and textures in share/droskelm (the game looks there,
# beside its own bin/), a desktop entry, an icon, and a man page that
# help2man writes from the text of --help.

install(TARGETS droskelm RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY data/ DESTINATION ${CMAKE_INSTALL_DATADIR}/droskelm)

# The tools, whatever programs tools/ builds. tools/CMakeLists.txt installs
# them into bin/ itself; the install test checks that each one is there.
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

install(FILES dist/droskelm.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES dist/droskelm.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

find_program(HELP2MAN help2man)
# help2man runs the program for its --help, which a cross build cannot.
if(HELP2MAN AND NOT CMAKE_CROSSCOMPILING)
  set(DROSKELM_MAN_PAGE "${CMAKE_CURRENT_BINARY_DIR}/droskelm.6")
  # The sections that --help has no room for, with the installed data folder.
  configure_file(dist/droskelm.h2m.in "${CMAKE_CURRENT_BINARY_DIR}/droskelm.h2m" @ONLY)
  add_custom_command(
    OUTPUT "${DROSKELM_MAN_PAGE}"
    COMMAND "${HELP2MAN}" --no-info --section 6
            --name "a first-person dungeon game" --include "${CMAKE_CURRENT_BINARY_DIR}/droskelm.h2m"
            --output "${DROSKELM_MAN_PAGE}" "$<TARGET_FILE:droskelm>"
    DEPENDS droskelm "${CMAKE_CURRENT_BINARY_DIR}/droskelm.h2m"
    COMMENT "Writing the man page from droskelm --help"
    VERBATIM)
  add_custom_target(droskelm_man ALL DEPENDS "${DROSKELM_MAN_PAGE}")
  install(FILES "${DROSKELM_MAN_PAGE}" DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
elseif(CMAKE_CROSSCOMPILING)
  set(DROSKELM_MAN_PAGE "")
else()
  set(DROSKELM_MAN_PAGE "")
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
    DROSKELM_MAN_PAGE="${DROSKELM_MAN_PAGE}")
endif()
