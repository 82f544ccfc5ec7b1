# Install-time step before any file is put in place: remembers which of the
# directories the install uses do not exist yet, so that uninstall removes
# those it made and no other.  Runs inside cmake_install.cmake.

# A relative prefix is taken from the directory the install runs in, as
# CMake takes it for the files it installs itself, so that the desktop entry
# and the records name the same absolute places.
if(NOT IS_ABSOLUTE "${CMAKE_INSTALL_PREFIX}")
  get_filename_component(CMAKE_INSTALL_PREFIX "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
endif()
set(TARVO_DESTINATION "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")

# The install's directories below the prefix, or absolute ones a packager
# gave.
function(tarvo_full_path variable directory)
  if(IS_ABSOLUTE "${directory}")
    set(${variable} "${directory}" PARENT_SCOPE)
  else()
    set(${variable} "${CMAKE_INSTALL_PREFIX}/${directory}" PARENT_SCOPE)
  endif()
endfunction()
tarvo_full_path(TARVO_FULL_INSTALL_DIR "${TARVO_INSTALL_DIR}")
tarvo_full_path(TARVO_FULL_BIN_DIR "${TARVO_BIN_DIR}")
tarvo_full_path(TARVO_FULL_DATA_DIR "${TARVO_DATA_DIR}")
tarvo_full_path(TARVO_FULL_MAN_DIR "${TARVO_MAN_DIR}")

# bin/tarvo is the install's own link, or nothing yet: anything else there
# (a file or a link of the user's) stops the install before a file is put in
# place.
set(TARVO_LINK "$ENV{DESTDIR}${TARVO_FULL_BIN_DIR}/tarvo")
file(RELATIVE_PATH TARVO_LINK_TARGET "${TARVO_FULL_BIN_DIR}" "${TARVO_FULL_INSTALL_DIR}/tarvo")
if(IS_SYMLINK "${TARVO_LINK}")
  file(READ_SYMLINK "${TARVO_LINK}" present_target)
  if(NOT present_target STREQUAL TARVO_LINK_TARGET)
    message(FATAL_ERROR "${TARVO_LINK} leads to ${present_target}, not to this install; "
                        "nothing was installed, and it was left as it is")
  endif()
elseif(EXISTS "${TARVO_LINK}")
  message(FATAL_ERROR "${TARVO_LINK} exists and is not this install's link; "
                      "nothing was installed, and it was left as it is")
endif()
# A packaged install keeps no records: the package manager knows its files.
if(TARVO_PACKAGED)
  return()
endif()
set(TARVO_MADE_DIRECTORIES)
set(used ${TARVO_INSTALL_DIR} bin share/applications share/metainfo share/man/man1)
foreach(size ${TARVO_ICON_SIZES})
  if(size STREQUAL scalable)
    list(APPEND used share/icons/hicolor/scalable/apps)
  else()
    list(APPEND used share/icons/hicolor/${size}x${size}/apps)
  endif()
endforeach()
# A staged install (DESTDIR) starts from an empty tree and makes every
# directory on the way, /usr and /usr/bin among them; on the system the
# package goes to, those are the system's.  Only the program's directory of
# its own is then the install's.
if(NOT "$ENV{DESTDIR}" STREQUAL "")
  set(used)
  if(NOT IS_DIRECTORY "${TARVO_DESTINATION}/${TARVO_INSTALL_DIR}")
    list(APPEND TARVO_MADE_DIRECTORIES "${CMAKE_INSTALL_PREFIX}/${TARVO_INSTALL_DIR}")
  endif()
endif()
foreach(directory ${used})
  # The directory and each parent below the prefix.
  while(NOT directory STREQUAL "" AND NOT directory STREQUAL ".")
    if(NOT IS_DIRECTORY "${TARVO_DESTINATION}/${directory}")
      list(APPEND TARVO_MADE_DIRECTORIES "${CMAKE_INSTALL_PREFIX}/${directory}")
    endif()
    get_filename_component(directory "${directory}" DIRECTORY)
  endwhile()
endforeach()
# The prefix too, when it is the install that makes it (a first ~/.local).
if("$ENV{DESTDIR}" STREQUAL "" AND NOT IS_DIRECTORY "${TARVO_DESTINATION}")
  list(APPEND TARVO_MADE_DIRECTORIES "${CMAKE_INSTALL_PREFIX}")
endif()

# A second install over the first made nothing, but the first one's
# directories are still the install's.
set(record "${TARVO_DESTINATION}/${TARVO_INSTALL_DIR}/install_directories.txt")
if(EXISTS "${record}")
  file(STRINGS "${record}" earlier)
  list(APPEND TARVO_MADE_DIRECTORIES ${earlier})
endif()
list(REMOVE_DUPLICATES TARVO_MADE_DIRECTORIES)
