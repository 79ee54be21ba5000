# Every source is named in a list of the folder it lives in, never picked by
# a pattern: a file in no list is built nowhere, and tests/check_sources.sh
# says so. A host-only file is named only in a host target's list.

# cdtools_sources(NAME FILE...): the list NAME of the calling folder's files
# (paths relative to it), for a target there and for the targets of other
# folders that build some of them again with flags of their own (the fuzz
# targets, the benchmarks): cdtools_sources_of(VAR NAME) reads it there.
function(cdtools_sources name)
  set(files "")
  foreach(file IN LISTS ARGN)
    cmake_path(ABSOLUTE_PATH file BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE)
    list(APPEND files ${file})
  endforeach()
  set_property(GLOBAL PROPERTY cdtools_sources_${name} ${files})
  set(${name} ${files} PARENT_SCOPE)
endfunction()

function(cdtools_sources_of var name)
  get_property(files GLOBAL PROPERTY cdtools_sources_${name})
  if(NOT files)
    message(FATAL_ERROR "cdtools_sources_of: no source list ${name}")
  endif()
  set(${var} ${files} PARENT_SCOPE)
endfunction()

# A static library of the sources named, with the project's root on its
# include path for itself and its dependants.
function(cdtools_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINK" ${ARGN})
  if(NOT ARG_SOURCES)
    message(FATAL_ERROR "cdtools_library(${name}): no SOURCES")
  endif()
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LINK})
endfunction()
