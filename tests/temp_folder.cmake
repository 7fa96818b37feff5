# The temporary folder of the test run: `cmake -DDIR=... -DMODE=prepare -P`
# empties it before the first test; MODE=check fails, naming what is there,
# when a test left anything behind (kept for a look until the next run: a
# failing window test leaves its grabs and logs there on purpose).
if(MODE STREQUAL "prepare")
  file(REMOVE_RECURSE "${DIR}")
  file(MAKE_DIRECTORY "${DIR}")
elseif(MODE STREQUAL "check")
  file(GLOB left RELATIVE "${DIR}" LIST_DIRECTORIES true "${DIR}/*" "${DIR}/.*")
  if(left)
    list(JOIN left ", " names)
    message(FATAL_ERROR "the tests left these in the temporary folder ${DIR}: ${names}")
  endif()
else()
  message(FATAL_ERROR "temp_folder.cmake: MODE must be prepare or check")
endif()
