# Installation.  Tarvo lives in a directory of its own, <prefix>/lib/tarvo:
# the executable with "TARVO.HLP" beside it, where the help manager looks for
# it, and the sample "DEFAULT.QP" and default "TARVO.CFG", which a user's
# install (prefix ~/.local) lets the program rewrite in place.
# <prefix>/bin/tarvo is a relative link to the executable, so the tree can be
# staged with DESTDIR.  The desktop entry and the icon go to
# <prefix>/share/applications and <prefix>/share/icons/hicolor.
#
# An existing "DEFAULT.QP" or "TARVO.CFG" is never overwritten.  For
# scripts/uninstall.sh the install leaves in lib/tarvo: install_manifest.txt
# (every file it put there, DESTDIR removed), install_samples.sha256 (the two
# files as installed, so that an unchanged one can be told from the user's)
# and install_directories.txt (the directories it had to make).

find_package(PNG REQUIRED)

# The icon: pointer 1 of the program's resources, decoded by the platform's
# own reader and written as PNG by libpng.  The tool links the libraries that
# hold both, and only those objects are taken from them.
add_executable(tarvo_make_icons ${CMAKE_SOURCE_DIR}/desktop/make_icons.cpp)
target_link_libraries(tarvo_make_icons PRIVATE tarvo_resources tarvo_window tarvo_options PNG::PNG)

set(TARVO_ICON_SIZES 32 48 64)
set(TARVO_ICON_DIR ${CMAKE_BINARY_DIR}/icons)
set(TARVO_ICON_FILES)
foreach(size ${TARVO_ICON_SIZES})
  list(APPEND TARVO_ICON_FILES ${TARVO_ICON_DIR}/${size}x${size}/tarvo.png)
endforeach()
add_custom_command(OUTPUT ${TARVO_ICON_FILES}
  COMMAND tarvo_make_icons ${TARVO_ICON_DIR} ${TARVO_ICON_SIZES}
  DEPENDS tarvo_make_icons
  COMMENT "Writing the icon at ${TARVO_ICON_SIZES} px" VERBATIM)
add_custom_target(tarvo_icons ALL DEPENDS ${TARVO_ICON_FILES})

set(TARVO_INSTALL_DIR lib/tarvo)

# Which directories the install is about to make, before anything is made.
install(CODE "set(TARVO_INSTALL_DIR \"${TARVO_INSTALL_DIR}\")
set(TARVO_ICON_SIZES \"${TARVO_ICON_SIZES}\")
set(TARVO_SAMPLE_QUICKPICK \"$<TARGET_FILE_DIR:tarvo>/DEFAULT.QP\")
set(TARVO_DEFAULT_SETTINGS \"${CMAKE_SOURCE_DIR}/desktop/TARVO.CFG\")")
install(SCRIPT ${CMAKE_SOURCE_DIR}/cmake/install_begin.cmake)

install(TARGETS tarvo RUNTIME DESTINATION ${TARVO_INSTALL_DIR})
install(FILES ${CMAKE_SOURCE_DIR}/resources/TARVO.HLP DESTINATION ${TARVO_INSTALL_DIR})
foreach(size ${TARVO_ICON_SIZES})
  install(FILES ${TARVO_ICON_DIR}/${size}x${size}/tarvo.png DESTINATION share/icons/hicolor/${size}x${size}/apps)
endforeach()

# The samples, the link, the desktop entry and the records for uninstall.
install(SCRIPT ${CMAKE_SOURCE_DIR}/cmake/install_end.cmake)

if(BUILD_TESTING)
  add_test(NAME install_and_uninstall
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/install/install_test.sh ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR})
  set_tests_properties(install_and_uninstall PROPERTIES TIMEOUT 120)
endif()
