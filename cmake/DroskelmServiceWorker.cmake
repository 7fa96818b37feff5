# Writes the page's service worker (cmake -P): WEB_DIR is the built page,
# TEMPLATE web/service-worker.js.in. The worker keeps every file of the page;
# its version is a digest of all of them and of the template, so that any
# change to the build makes a new worker, and the browser replaces the old
# cache with the new build's.
set(kept index.html page.js page.css manifest.webmanifest droskelm.svg icon-192.png icon-512.png
         droskelm.js droskelm.wasm droskelm.data)
file(SHA256 "${TEMPLATE}" digests)
set(names "")
foreach(name IN LISTS kept)
  if(NOT EXISTS "${WEB_DIR}/${name}")
    message(FATAL_ERROR "${WEB_DIR}/${name}: missing, the service worker cannot keep it")
  endif()
  file(SHA256 "${WEB_DIR}/${name}" digest)
  string(APPEND digests " ${name} ${digest}")
  list(APPEND names "'${name}'")
endforeach()
string(SHA256 version "${digests}")
string(SUBSTRING "${version}" 0 16 DROSKELM_PAGE_VERSION)
list(JOIN names ", " DROSKELM_PAGE_FILES)
configure_file("${TEMPLATE}" "${WEB_DIR}/service-worker.js" @ONLY)
