# The temporary folder of the test run: `cmake -DDIR=... -DKEPT=... -DMODE=prepare -P`
# empties it before the first test, and with it KEPT, where a failing window
# test moves its grabs and logs for a look (so they stay out of DIR and fail
# nothing else); MODE=check fails, naming what is there, when a test left
# anything behind in DIR.
if(MODE STREQUAL "prepare")
  foreach(dir IN ITEMS "${DIR}" "${KEPT}")
    if(dir AND IS_DIRECTORY "${dir}")
      # A run that was killed may have left a folder it had closed (mode 000):
      # opened again first, so that it can go, for a user as for root.
      execute_process(COMMAND chmod -R u+rwX "${dir}")
      file(REMOVE_RECURSE "${dir}")
    endif()
  endforeach()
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
