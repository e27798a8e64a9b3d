# Qt6::Svg of the Windows cross build (scripts/windows-qtsvg), found by find_package(Qt6
# COMPONENTS Svg) like Qt's own modules.
if(TARGET Qt6::Svg)
  return()
endif()
get_filename_component(_qtsvg_prefix "${CMAKE_CURRENT_LIST_DIR}/../../.." ABSOLUTE)
find_package(Qt6Gui REQUIRED PATHS "${_qtsvg_prefix}/lib/cmake" NO_DEFAULT_PATH)
add_library(Qt6::Svg SHARED IMPORTED)
set_target_properties(Qt6::Svg PROPERTIES
  IMPORTED_LOCATION "${_qtsvg_prefix}/bin/Qt6Svg.dll"
  IMPORTED_IMPLIB "${_qtsvg_prefix}/lib/libQt6Svg.dll.a"
  INTERFACE_INCLUDE_DIRECTORIES "${_qtsvg_prefix}/include;${_qtsvg_prefix}/include/QtSvg"
  INTERFACE_LINK_LIBRARIES "Qt6::Core;Qt6::Gui")
add_library(Qt::Svg ALIAS Qt6::Svg)
set(Qt6Svg_FOUND TRUE)
unset(_qtsvg_prefix)
