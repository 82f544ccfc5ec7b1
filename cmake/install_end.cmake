# Install-time steps after the files: the two start-up files when absent, the
# link in bin, the desktop entry for this prefix, and the records that
# scripts/uninstall.sh works from.  Runs inside cmake_install.cmake, after
# install_begin.cmake.

set(program_directory "$ENV{DESTDIR}${TARVO_FULL_INSTALL_DIR}")
set(samples_record "${program_directory}/install_samples.sha256")

# What an earlier install recorded as its own unchanged samples.
set(earlier_samples "")
if(EXISTS "${samples_record}")
  file(READ "${samples_record}" earlier_samples)
endif()

# A start-up file is put in place only when there is none: an existing one is
# the user's (or an earlier install's, which stays as it is).  The record
# keeps the checksum of every file that is still exactly as installed.
set(samples "")
function(tarvo_install_sample source name)
  set(target "${program_directory}/${name}")
  if(TARVO_PACKAGED)
    # A package's files are its own, put in place as they are.
    message(STATUS "Installing: ${target}")
    file(COPY_FILE "${source}" "${target}")
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${target}")
  elseif(EXISTS "${target}" OR IS_SYMLINK "${target}")
    file(SHA256 "${target}" present)
    string(FIND "${earlier_samples}" "${present}  ${name}\n" at)
    if(at GREATER -1)
      # Still the sample an earlier install put there: it stays the install's.
      string(APPEND samples "${present}  ${name}\n")
      list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${target}")
    endif()
    message(STATUS "Kept: ${target}")
  elseif(NOT EXISTS "${source}")
    message(WARNING "No ${name} to install (looked for ${source})")
  else()
    message(STATUS "Installing: ${target}")
    file(COPY_FILE "${source}" "${target}")
    file(SHA256 "${target}" installed)
    string(APPEND samples "${installed}  ${name}\n")
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${target}")
  endif()
  set(samples "${samples}" PARENT_SCOPE)
  set(CMAKE_INSTALL_MANIFEST_FILES "${CMAKE_INSTALL_MANIFEST_FILES}" PARENT_SCOPE)
endfunction()
tarvo_install_sample("${TARVO_SAMPLE_QUICKPICK}" DEFAULT.QP)
tarvo_install_sample("${TARVO_DEFAULT_SETTINGS}" TARVO.CFG)

# bin/tarvo: a relative link, right wherever the tree ends up (an earlier
# install's is the same; anything else there stopped the install before it
# began).
message(STATUS "Installing: ${TARVO_LINK} -> ${TARVO_LINK_TARGET}")
if(NOT IS_SYMLINK "${TARVO_LINK}")
  file(MAKE_DIRECTORY "$ENV{DESTDIR}${TARVO_FULL_BIN_DIR}")
  file(CREATE_LINK "${TARVO_LINK_TARGET}" "${TARVO_LINK}" SYMBOLIC)
endif()
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${TARVO_LINK}")

# The desktop entry names the program by the prefix it runs from, which is
# the install prefix also when the tree is staged in DESTDIR.  A path with
# characters the Exec key reserves is quoted as the desktop entry rules say.
set(executable "${TARVO_FULL_BIN_DIR}/tarvo")
if(executable MATCHES "[\n\r\t]")
  message(FATAL_ERROR "The prefix holds a control character; no desktop entry can name it")
endif()
if(executable MATCHES "^[A-Za-z0-9/._+,@=-]+$")
  set(exec "${executable}")
else()
  set(quoted "${executable}")
  string(REPLACE "\\" "\\\\\\\\" quoted "${quoted}")
  string(REPLACE "\"" "\\\\\"" quoted "${quoted}")
  string(REPLACE "`" "\\\\`" quoted "${quoted}")
  string(REPLACE "$" "\\\\$" quoted "${quoted}")
  string(REPLACE "%" "%%" quoted "${quoted}")
  set(exec "\"${quoted}\"")
endif()
set(desktop_entry "$ENV{DESTDIR}${TARVO_FULL_DATA_DIR}/applications/tarvo.desktop")
message(STATUS "Installing: ${desktop_entry}")
file(WRITE "${desktop_entry}" "# SPDX-License-Identifier: MIT
[Desktop Entry]
Type=Application
Name=Tarvo
GenericName=Program Launcher
Comment=Start a program by typing its command or by picking it from five entries
Exec=${exec}
TryExec=${exec}
Icon=tarvo
Terminal=false
Categories=Utility;
Keywords=run;launch;command;
StartupWMClass=Tarvo
")
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${desktop_entry}")

# The manual page names the program's directory of this install.
set(TARVO_PROGRAM_DIRECTORY "${TARVO_FULL_INSTALL_DIR}")
if(TARVO_PACKAGED)
  set(TARVO_MAN_PROGRAM_FILES ".IR TARVO.CFG \" and \" DEFAULT.QP
there are defaults that Tarvo only reads; each user's own copies, read first,
are those below.")
else()
  set(TARVO_MAN_PROGRAM_FILES "Tarvo reads and writes
.IR TARVO.CFG \" and \" DEFAULT.QP
here when the user can write this directory; when he cannot, his own copies
are those below, read first, with these as the defaults.")
endif()
set(PROJECT_VERSION "${TARVO_VERSION}")
set(manual_page "$ENV{DESTDIR}${TARVO_FULL_MAN_DIR}/man1/tarvo.1")
message(STATUS "Installing: ${manual_page}")
configure_file("${TARVO_MANUAL_SOURCE}" "${manual_page}" @ONLY)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${manual_page}")

# A package's triggers update the menu's cache, and it keeps its own records.
if(TARVO_PACKAGED)
  return()
endif()

# The menu's cache, for a tree installed in place; a package's own triggers
# do it for a staged one.  Not having the tool is no failure.  A cache that
# was not there before is the install's (also when an earlier install made
# it), and goes with it.
if("$ENV{DESTDIR}" STREQUAL "")
  find_program(update_desktop_database update-desktop-database)
  if(update_desktop_database)
    set(cache "${TARVO_DESTINATION}/share/applications/mimeinfo.cache")
    set(cache_is_ours FALSE)
    if(NOT EXISTS "${cache}")
      set(cache_is_ours TRUE)
    elseif(EXISTS "${program_directory}/install_manifest.txt")
      file(STRINGS "${program_directory}/install_manifest.txt" earlier_files)
      list(FIND earlier_files "${cache}" at)
      if(at GREATER -1)
        set(cache_is_ours TRUE)
      endif()
    endif()
    execute_process(COMMAND "${update_desktop_database}" -q "${TARVO_DESTINATION}/share/applications"
      RESULT_VARIABLE ignored)
    if(cache_is_ours AND EXISTS "${cache}")
      list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${cache}")
    endif()
  endif()
endif()

# The records, with the final paths (DESTDIR taken off).
file(WRITE "${samples_record}" "${samples}")
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${samples_record}")
set(directories_record "${program_directory}/install_directories.txt")
list(JOIN TARVO_MADE_DIRECTORIES "\n" made)
file(WRITE "${directories_record}" "${made}\n")
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${directories_record}")
set(manifest_record "${program_directory}/install_manifest.txt")
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${manifest_record}")
list(REMOVE_DUPLICATES CMAKE_INSTALL_MANIFEST_FILES)
set(final_paths)
string(LENGTH "$ENV{DESTDIR}" destdir_length)
foreach(file ${CMAKE_INSTALL_MANIFEST_FILES})
  # CMake's own entries may come with or without DESTDIR; ours come with it.
  if(destdir_length GREATER 0)
    string(FIND "${file}" "$ENV{DESTDIR}" at)
    if(at EQUAL 0)
      string(SUBSTRING "${file}" ${destdir_length} -1 file)
    endif()
  endif()
  list(APPEND final_paths "${file}")
endforeach()
# CMake's own manifest in the build directory gets the same paths.
set(CMAKE_INSTALL_MANIFEST_FILES "${final_paths}")
list(JOIN final_paths "\n" manifest)
message(STATUS "Installing: ${manifest_record}")
file(WRITE "${manifest_record}" "${manifest}\n")
