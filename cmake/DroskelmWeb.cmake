# The page: the game built with Emscripten (Debian's emcc) for the browser,
# over the web platform. Included by the top-level CMakeLists.txt instead of
# the desktop build when the toolchain is Emscripten's (cmake --preset web).
#
# build-web/web/ then holds everything the page needs: index.html and its
# script and style from web/, droskelm.js and droskelm.wasm, and
# droskelm.data with the shipped maze and textures (at /shipped in the
# page's file system).

enable_language(C)

# WebAssembly's later instructions that every browser since 2021 runs:
# memory.copy and memory.fill for memcpy and memset, the sign extensions, and
# conversions from double to an integer that saturate instead of trapping
# (so without the range checks around each). None changes a result the game
# computes: its reals are integers, and its few conversions from double (the
# root's guess, the host's clock) are in range.
set(web_features -mbulk-memory -msign-ext -mnontrapping-fptoint)
add_compile_options(${web_features})
add_link_options(${web_features})

# zlib for the demo files, compiled from Debian's source of the zlib that the
# desktop links (scripts/install-deps --web unpacks it), so a demo written in
# the page has the desktop's bytes.
set(DROSKELM_WEB_ZLIB_DIR "/usr/local/src/droskelm/zlib" CACHE PATH "zlib's source (scripts/install-deps --web)")
if(NOT EXISTS "${DROSKELM_WEB_ZLIB_DIR}/deflate.c")
  message(FATAL_ERROR "no zlib source in ${DROSKELM_WEB_ZLIB_DIR}: run scripts/install-deps --web")
endif()
set(zlib_names adler32 compress crc32 deflate inffast inflate inftrees trees uncompr zutil)
list(TRANSFORM zlib_names PREPEND "${DROSKELM_WEB_ZLIB_DIR}/")
list(TRANSFORM zlib_names APPEND ".c")
add_library(droskelm_zlib STATIC ${zlib_names})
target_include_directories(droskelm_zlib SYSTEM PUBLIC "${DROSKELM_WEB_ZLIB_DIR}")
target_compile_options(droskelm_zlib PRIVATE -w)
add_library(ZLIB::ZLIB ALIAS droskelm_zlib)

# C++ exceptions in JavaScript's way: -fwasm-exceptions together with
# Asyncify aborts in this Emscripten's optimiser.
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-fexceptions>)

# The game's sources that the page runs: everything but the command line,
# the frame dumps and the PNG files (no libpng here; the page saves its
# screenshots through the canvas).
set(web_dirs base world platform platform/pc platform/headless platform/demo platform/web gfx view actors player
             shell shell/web)
set(web_srcs "")
foreach(dir IN LISTS web_dirs)
  file(GLOB srcs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/src/${dir}/*.cpp")
  list(APPEND web_srcs ${srcs})
endforeach()
list(FILTER web_srcs EXCLUDE REGEX "/(gfx|base)/png\\.cpp$|/shell/(main|cli|frame_output)\\.cpp$")

set(web_out "${CMAKE_BINARY_DIR}/web")
add_executable(droskelm_web ${web_srcs})
target_include_directories(droskelm_web PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/src")
target_link_libraries(droskelm_web PRIVATE ZLIB::ZLIB)
target_compile_definitions(droskelm_web PRIVATE
  DROSKELM_SOURCE_DATA_DIR="/shipped" DROSKELM_INSTALL_DATA_DIR="/shipped" DROSKELM_VERSION="${PROJECT_VERSION}")
file(GLOB_RECURSE data_files CONFIGURE_DEPENDS "${DROSKELM_SOURCE_DATA_DIR}/*")
set_target_properties(droskelm_web PROPERTIES
  OUTPUT_NAME droskelm SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY "${web_out}" LINK_DEPENDS "${data_files}")
target_link_options(droskelm_web PRIVATE
  -fexceptions
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536
  -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=web -sFORCE_FILESYSTEM=1
  -sEXPORTED_FUNCTIONS=_droskelm_play,_droskelm_replay,_droskelm_stop,_droskelm_touch_key,_droskelm_touch_turn
  -sEXPORTED_RUNTIME_METHODS=ccall,FS
  "--preload-file=${DROSKELM_SOURCE_DATA_DIR}@/shipped")

# The page's own files, copied beside the program.
file(GLOB page_files CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/web/*")
list(FILTER page_files EXCLUDE REGEX "\\.in$")
list(APPEND page_files "${CMAKE_CURRENT_SOURCE_DIR}/dist/droskelm.svg")  # the installed game's icon
add_custom_target(droskelm_page ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory "${web_out}"
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${page_files} "${web_out}"
  DEPENDS ${page_files}
  COMMENT "Copying the page into ${web_out}")

# The service worker that keeps the page for playing offline, versioned by
# the files it keeps (cmake/DroskelmServiceWorker.cmake); written again after
# every build of the program or the page, and changed only when they changed.
set(worker_template "${CMAKE_CURRENT_SOURCE_DIR}/web/service-worker.js.in")
add_custom_target(droskelm_service_worker ALL
  COMMAND ${CMAKE_COMMAND} -DWEB_DIR=${web_out} -DTEMPLATE=${worker_template}
          -P "${CMAKE_CURRENT_SOURCE_DIR}/cmake/DroskelmServiceWorker.cmake"
  DEPENDS "${worker_template}" "${CMAKE_CURRENT_SOURCE_DIR}/cmake/DroskelmServiceWorker.cmake"
  COMMENT "Writing the page's service worker")
add_dependencies(droskelm_service_worker droskelm_web droskelm_page)

# The portable Real's operations timed in WebAssembly, run in node
# (bench/wasm_real_ops.cpp); not part of the page, built only when asked for.
add_executable(wasm_real_ops EXCLUDE_FROM_ALL bench/wasm_real_ops.cpp)
target_include_directories(wasm_real_ops PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/src")
set_target_properties(wasm_real_ops PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bench")
# Node 20 cannot fetch a file:// program, so the program is compiled at once.
target_link_options(wasm_real_ops PRIVATE -sENVIRONMENT=node -sWASM_ASYNC_COMPILATION=0)
