# Installation.  Tarvo lives in a directory of its own, <prefix>/lib/tarvo
# (a packaged build: ${CMAKE_INSTALL_LIBEXECDIR}/tarvo): the executable with
# "TARVO.HLP" beside it, where the help manager looks for it, and the sample
# "DEFAULT.QP" and default "TARVO.CFG", which a user's install (prefix
# ~/.local) lets the program rewrite in place, and which a packaged program
# only reads.  <prefix>/bin/tarvo is a relative link to the executable, so the
# tree can be staged with DESTDIR.  The desktop entry, the metainfo, the icons
# and the manual page go to <prefix>/share.
#
# A user's install never overwrites an existing "DEFAULT.QP" or "TARVO.CFG",
# and leaves for scripts/uninstall.sh in lib/tarvo: install_manifest.txt
# (every file it put there, DESTDIR removed), install_samples.sha256 (the two
# files as installed, so that an unchanged one can be told from the user's)
# and install_directories.txt (the directories it had to make).  A packaged
# build installs its files as they are and no records: the package manager
# keeps its own.  Only a packaged build follows GNUInstallDirs, as
# scripts/uninstall.sh knows the user's layout alone.

find_package(PNG REQUIRED)

# The icon: pointer 1 of the program's resources, decoded by the platform's
# own reader and written as PNG by libpng.  The tool links the libraries that
# hold both, and only those objects are taken from them.
add_executable(tarvo_make_icons ${CMAKE_SOURCE_DIR}/desktop/make_icons.cpp)
target_link_libraries(tarvo_make_icons PRIVATE tarvo_resources tarvo_window tarvo_options PNG::PNG)

# 32 px is the program's own picture pel for pel, and 48 and 64 px keep its
# pels sharp; the larger sizes are rendered from the scalable icon, the same
# picture drawn as shapes, at their real size (librsvg's converter; scaling
# the pels up once more would give a blocky picture).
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
find_program(TARVO_RSVG_CONVERT rsvg-convert)
set(TARVO_RENDERED_ICON_SIZES)
if(TARVO_RSVG_CONVERT)
  set(TARVO_RENDERED_ICON_SIZES 128 256)
else()
  message(STATUS "No rsvg-convert (librsvg2-bin): the icon is installed scalable and at ${TARVO_ICON_SIZES} px only")
endif()
foreach(size ${TARVO_RENDERED_ICON_SIZES})
  set(icon ${TARVO_ICON_DIR}/${size}x${size}/tarvo.png)
  add_custom_command(OUTPUT ${icon}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${TARVO_ICON_DIR}/${size}x${size}
    COMMAND ${TARVO_RSVG_CONVERT} --width=${size} --height=${size} --output=${icon}.part
      ${CMAKE_SOURCE_DIR}/desktop/tarvo.svg
    COMMAND ${CMAKE_COMMAND} -E rename ${icon}.part ${icon}
    DEPENDS ${CMAKE_SOURCE_DIR}/desktop/tarvo.svg
    COMMENT "Rendering the icon at ${size} px" VERBATIM)
  list(APPEND TARVO_ICON_FILES ${icon})
endforeach()
add_custom_target(tarvo_icons ALL DEPENDS ${TARVO_ICON_FILES})

# The desktop's software centres read the metainfo; its id is the
# component's for good.  AppStream takes screenshots only as web addresses,
# and the project publishes none of its own, so the homepage and the
# README's screenshots are named only when the packager says where the
# tree is published (its docs/screenshots/ beside that address).
set(TARVO_APPSTREAM_ID org.tarvo.tarvo)
set(TARVO_HOMEPAGE "" CACHE STRING "Where the project's tree is published (ending in /), named with its screenshots in the metainfo")
set(TARVO_METAINFO_WEB "")
if(TARVO_HOMEPAGE)
  string(CONCAT TARVO_METAINFO_WEB
    "  <url type=\"homepage\">${TARVO_HOMEPAGE}</url>\n"
    "  <screenshots>\n"
    "    <screenshot type=\"default\">\n"
    "      <caption>The main window</caption>\n"
    "      <image>${TARVO_HOMEPAGE}docs/screenshots/main-window.png</image>\n"
    "    </screenshot>\n"
    "    <screenshot>\n"
    "      <caption>The QuickPick menu</caption>\n"
    "      <image>${TARVO_HOMEPAGE}docs/screenshots/quickpick-menu.png</image>\n"
    "    </screenshot>\n"
    "  </screenshots>\n")
endif()
configure_file(${CMAKE_SOURCE_DIR}/desktop/tarvo.metainfo.xml.in
  ${CMAKE_BINARY_DIR}/${TARVO_APPSTREAM_ID}.metainfo.xml @ONLY)

if(TARVO_PACKAGED)
  set(TARVO_INSTALL_DIR ${CMAKE_INSTALL_LIBEXECDIR}/tarvo)
  set(TARVO_BIN_DIR ${CMAKE_INSTALL_BINDIR})
  set(TARVO_DATA_DIR ${CMAKE_INSTALL_DATADIR})
  set(TARVO_MAN_DIR ${CMAKE_INSTALL_MANDIR})
else()
  set(TARVO_INSTALL_DIR lib/tarvo)
  set(TARVO_BIN_DIR bin)
  set(TARVO_DATA_DIR share)
  set(TARVO_MAN_DIR share/man)
endif()

# Which directories the install is about to make, before anything is made.
install(CODE "set(TARVO_INSTALL_DIR \"${TARVO_INSTALL_DIR}\")
set(TARVO_BIN_DIR \"${TARVO_BIN_DIR}\")
set(TARVO_DATA_DIR \"${TARVO_DATA_DIR}\")
set(TARVO_MAN_DIR \"${TARVO_MAN_DIR}\")
set(TARVO_PACKAGED \"${TARVO_PACKAGED}\")
set(TARVO_VERSION \"${PROJECT_VERSION}\")
set(TARVO_MANUAL_SOURCE \"${CMAKE_SOURCE_DIR}/desktop/tarvo.1.in\")
set(TARVO_ICON_SIZES \"${TARVO_ICON_SIZES};${TARVO_RENDERED_ICON_SIZES};scalable\")
set(TARVO_SAMPLE_QUICKPICK \"$<TARGET_FILE_DIR:tarvo>/DEFAULT.QP\")
set(TARVO_DEFAULT_SETTINGS \"${CMAKE_SOURCE_DIR}/desktop/TARVO.CFG\")")
install(SCRIPT ${CMAKE_SOURCE_DIR}/cmake/install_begin.cmake)

install(TARGETS tarvo RUNTIME DESTINATION ${TARVO_INSTALL_DIR})
install(FILES ${CMAKE_SOURCE_DIR}/resources/TARVO.HLP DESTINATION ${TARVO_INSTALL_DIR})
foreach(size ${TARVO_ICON_SIZES} ${TARVO_RENDERED_ICON_SIZES})
  install(FILES ${TARVO_ICON_DIR}/${size}x${size}/tarvo.png
    DESTINATION ${TARVO_DATA_DIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/desktop/tarvo.svg DESTINATION ${TARVO_DATA_DIR}/icons/hicolor/scalable/apps)
install(FILES ${CMAKE_BINARY_DIR}/${TARVO_APPSTREAM_ID}.metainfo.xml DESTINATION ${TARVO_DATA_DIR}/metainfo)

# The samples, the link, the desktop entry, the manual page and the records
# for uninstall.
install(SCRIPT ${CMAKE_SOURCE_DIR}/cmake/install_end.cmake)

# Each install test starts the installed program under an X server.
if(BUILD_TESTING AND TARVO_PACKAGED)
  add_test(NAME packaged_install
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/install/packaged_install_test.sh ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR}
      ${TARVO_INSTALL_DIR} ${PROJECT_VERSION})
  set_tests_properties(packaged_install PROPERTIES LABELS desktop TIMEOUT 120)
elseif(BUILD_TESTING)
  add_test(NAME install_and_uninstall
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/install/install_test.sh ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR})
  set_tests_properties(install_and_uninstall PROPERTIES LABELS desktop TIMEOUT 120)
endif()
