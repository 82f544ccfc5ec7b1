# Install-time step before any file is put in place: remembers which of the
# directories the install uses do not exist yet, so that uninstall removes
# those it made and no other.  Runs inside cmake_install.cmake.

set(TARVO_DESTINATION "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(TARVO_MADE_DIRECTORIES)
set(used ${TARVO_INSTALL_DIR} bin share/applications)
foreach(size ${TARVO_ICON_SIZES})
  list(APPEND used share/icons/hicolor/${size}x${size}/apps)
endforeach()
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
if(NOT IS_DIRECTORY "${TARVO_DESTINATION}")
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
