# The layers, said by the build.  Every source includes another one's header
# by its path from the top of the tree ("platform/window/window_core.h"), and
# the top of the tree is on no library's include path.  Each library target
# gets two directories in the build tree that mirror the tree's layout but
# hold links to its own headers only: one for the headers it exports, on the
# include path of whatever links it, and one for the rest, seen by its own
# sources alone.  So a lower layer cannot include a higher one, nor a service
# another's internals: the include is not found.  The links keep today's
# include lines valid; exporting each folder's parent instead would have
# changed every one of them and still exported a folder's private headers
# beside its public ones.
#
#   tarvo_headers(TARGET FOLDER dir [PUBLIC header...] [ALL_PUBLIC])
#
# FOLDER is relative to the top of the tree; the PUBLIC headers are file
# names in it.  Every other header in it (globbed, so a new one is private
# until it is listed) is the target's own.  An INTERFACE target exports its
# PUBLIC headers and has no private ones.
function(tarvo_headers target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "ALL_PUBLIC" "FOLDER" "PUBLIC")
  set(exported ${CMAKE_BINARY_DIR}/include/${target})
  set(own ${CMAKE_BINARY_DIR}/include-private/${target})
  file(REMOVE_RECURSE ${exported} ${own})
  file(GLOB headers CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}/${arg_FOLDER}
    ${CMAKE_SOURCE_DIR}/${arg_FOLDER}/*.h)
  foreach(name ${arg_PUBLIC})
    if(NOT EXISTS ${CMAKE_SOURCE_DIR}/${arg_FOLDER}/${name})
      message(FATAL_ERROR "${target}: public header ${arg_FOLDER}/${name} does not exist")
    endif()
  endforeach()
  get_target_property(type ${target} TYPE)
  set(has_own OFF)
  foreach(name ${headers})
    if(arg_ALL_PUBLIC OR name IN_LIST arg_PUBLIC)
      set(dir ${exported})
    elseif(type STREQUAL "INTERFACE_LIBRARY")
      continue()
    else()
      set(dir ${own})
      set(has_own ON)
    endif()
    file(MAKE_DIRECTORY ${dir}/${arg_FOLDER})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${arg_FOLDER}/${name} ${dir}/${arg_FOLDER}/${name} SYMBOLIC)
  endforeach()
  file(MAKE_DIRECTORY ${exported})
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${exported})
  else()
    target_include_directories(${target} PUBLIC ${exported})
    if(has_own)
      target_include_directories(${target} PRIVATE ${own})
    endif()
  endif()
endfunction()
