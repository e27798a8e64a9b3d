# The core must never see Qt: fail the configure step if a core source includes a Qt header
# or the core target links a Qt library.
file(GLOB_RECURSE _core_sources
  ${CMAKE_CURRENT_SOURCE_DIR}/src/platform/* ${CMAKE_CURRENT_SOURCE_DIR}/src/text/*
  ${CMAKE_CURRENT_SOURCE_DIR}/src/store/* ${CMAKE_CURRENT_SOURCE_DIR}/src/render/*
  ${CMAKE_CURRENT_SOURCE_DIR}/src/tree/* ${CMAKE_CURRENT_SOURCE_DIR}/src/nodes/*
  ${CMAKE_CURRENT_SOURCE_DIR}/src/search/*
  ${CMAKE_CURRENT_SOURCE_DIR}/src/clip/* ${CMAKE_CURRENT_SOURCE_DIR}/src/exchange/*
  ${CMAKE_CURRENT_SOURCE_DIR}/src/textentry/* ${CMAKE_CURRENT_SOURCE_DIR}/src/state/*
  ${CMAKE_CURRENT_SOURCE_DIR}/src/commands/* ${CMAKE_CURRENT_SOURCE_DIR}/src/app/*
  ${CMAKE_CURRENT_SOURCE_DIR}/src/tools/*)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_core_sources})
foreach(_source IN LISTS _core_sources)
  file(STRINGS ${_source} _qt_includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"](Q[A-Za-z]|Qt)")
  if(_qt_includes)
    message(FATAL_ERROR "Core file ${_source} includes Qt: ${_qt_includes}")
  endif()
endforeach()
get_target_property(_core_links tavrine_core LINK_LIBRARIES)
foreach(_lib IN LISTS _core_links)
  if(_lib MATCHES "^Qt")
    message(FATAL_ERROR "The core target links ${_lib}")
  endif()
endforeach()
