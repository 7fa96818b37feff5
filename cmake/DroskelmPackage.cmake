# `cmake --build <build> --target package`: the Debian package on Linux (the
# deb preset installs under /usr, the game in /usr/games and its data in
# /usr/share/games/droskelm), the release zip on Windows (the windows preset:
# the programs, data/ beside them, the README and the copyright). Both are
# made of what `cmake --install` installs, stripped.

set(DROSKELM_COPYRIGHT "${CMAKE_CURRENT_SOURCE_DIR}/dist/copyright")
if(WIN32)
  install(FILES README.md DESTINATION . RENAME README.txt)
  install(FILES docs/PLAYING.md DESTINATION . RENAME PLAYING.txt)
  install(FILES "${DROSKELM_COPYRIGHT}" DESTINATION . RENAME COPYRIGHT.txt)
else()
  # What a Debian package keeps in its doc folder: the copyright, and the
  # changelog gzipped (-9n, no time stamp).
  find_program(GZIP gzip REQUIRED)
  set(changelog "${CMAKE_CURRENT_BINARY_DIR}/changelog.gz")
  add_custom_command(OUTPUT "${changelog}"
    COMMAND "${GZIP}" -9n -c "${CMAKE_CURRENT_SOURCE_DIR}/dist/changelog" > "${changelog}"
    DEPENDS dist/changelog
    COMMENT "Compressing the changelog")
  add_custom_target(droskelm_changelog ALL DEPENDS "${changelog}")
  install(FILES "${DROSKELM_COPYRIGHT}" "${changelog}" DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

set(CPACK_PACKAGE_NAME droskelm)
set(CPACK_PACKAGE_VENDOR "the droskelm developers")
set(CPACK_PACKAGE_CONTACT "droskelm developers <droskelm@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "first-person dungeon game from the days of DOS")
set(CPACK_PACKAGE_DESCRIPTION
"Walk a 64 x 64 maze drawn by a ray caster in 320 x 200 with 256 colours,
collect 30 of the 40 bottles, burn the monsters with fireballs, and win or
die. The game keeps the rules and the pictures of the DOS game, pass for
pass and pixel for pixel, records and replays demos, and runs headless for
scripted runs and timings.

The package holds the game, the shipped maze and textures, and four tools
for making mazes and textures: a maze generator, a map checker, a
converter between PNG pictures and texture files, and the painter of the
shipped textures.")
set(CPACK_STRIP_FILES TRUE)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PACKAGE_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}/package")

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME "droskelm-${PROJECT_VERSION}-windows-x86_64")
  # The zip unpacks into one folder named like it, the game inside.
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION games)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # The libraries' packages, as dpkg-shlibdeps finds them from the programs.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
endif()
include(CPack)
