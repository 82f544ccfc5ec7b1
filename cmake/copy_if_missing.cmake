# Copies SOURCE to TARGET unless TARGET is there (a link to nowhere counts):
# a file there is the user's.
#   cmake -DSOURCE=... -DTARGET=... -P copy_if_missing.cmake
if(NOT EXISTS "${TARGET}" AND NOT IS_SYMLINK "${TARGET}")
  configure_file("${SOURCE}" "${TARGET}" COPYONLY)
endif()
