# `cmake --install` (or `make install PREFIX=…`): the programs, the desktop entry, the icon in the
# hicolor theme and the AppStream metainfo, under the usual directories of the prefix.
# The PNG icons were made once from the SVG with Qt's SVG renderer, which no build step needs.
include(GNUInstallDirs)

set(_app_id org.tavrine.Tavrine)
set(_packaging ${PROJECT_SOURCE_DIR}/packaging)

foreach(_program tavrine tavrine-render tavrine-store)
  if(TARGET ${_program})
    install(TARGETS ${_program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()
install(FILES ${_packaging}/${_app_id}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${_packaging}/${_app_id}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${_packaging}/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)

# An installed copy keeps its library in the per-user data directory, whoever runs it and whether
# or not it may write beside itself. It knows it is installed by this marker, which only an install
# puts in place: the program looks for it at the same place relative to its own directory.
# On Windows the installer lays the programs out flat and writes the marker beside them.
set(_install_marker ${CMAKE_INSTALL_DATADIR}/tavrine/installed)
if(WIN32)
  set(_marker_from_program Tavrine.installed)
else()
  file(RELATIVE_PATH _marker_from_program /${CMAKE_INSTALL_BINDIR} /${_install_marker})
endif()
set_property(SOURCE ${PROJECT_SOURCE_DIR}/src/platform/FileLocations.cpp TARGET_DIRECTORY tavrine_core
             APPEND PROPERTY COMPILE_DEFINITIONS TAVRINE_INSTALL_MARKER="${_marker_from_program}")
install(FILES ${_packaging}/installed DESTINATION ${CMAKE_INSTALL_DATADIR}/tavrine)
