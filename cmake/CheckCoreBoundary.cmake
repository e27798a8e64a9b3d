# cmake -DSOURCE_DIR=<checkout> -P CheckCoreBoundary.cmake: fails when a core file, anything under
# src/ but src/ui, includes a Qt header. Run as a test rather than at configure time, so the
# configure step does not depend on every source of the core.
if(NOT IS_DIRECTORY "${SOURCE_DIR}/src")
  message(FATAL_ERROR "SOURCE_DIR must name a checkout with a src/ folder, not '${SOURCE_DIR}'")
endif()
file(GLOB_RECURSE _sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/src/*.h ${SOURCE_DIR}/src/*.cpp)
list(FILTER _sources EXCLUDE REGEX "^src/ui/")
set(_offences "")
foreach(_source IN LISTS _sources)
  file(STRINGS ${SOURCE_DIR}/${_source} _qt_includes
       REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"](Q[A-Za-z]|Qt)")
  foreach(_include IN LISTS _qt_includes)
    string(STRIP "${_include}" _include)
    string(APPEND _offences "\n  ${_source}: ${_include}")
  endforeach()
endforeach()
if(_offences)
  message(FATAL_ERROR "The core must not include Qt:${_offences}")
endif()
list(LENGTH _sources _count)
message(STATUS "${_count} core files, none includes Qt")
