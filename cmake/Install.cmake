# `cmake --install` (or `make install PREFIX=…`): the programs, the desktop entry, the icon in the
# hicolor theme and the AppStream metainfo, under the usual directories of the prefix.
# The PNG icons were made once from the SVG with Qt's SVG renderer, which no build step needs.
include(GNUInstallDirs)

set(_app_id org.tavrine.Tavrine)
set(_packaging ${PROJECT_SOURCE_DIR}/packaging)

set(_programs tavrine tavrine-render tavrine-store)
foreach(_program IN LISTS _programs)
  if(TARGET ${_program})
    install(TARGETS ${_program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()
install(FILES ${_packaging}/${_app_id}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${TAVRINE_METAINFO} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${_packaging}/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)

# What a Debian package carries beside the programs: the copyright file, the README and the
# changelog in the package's documentation directory, and a manual page for each program; the
# changelog and the pages gzipped as Debian's policy asks (best compression, no name or time stamp,
# so the package is the same from build to build).
if(NOT WIN32)
  find_program(TAVRINE_GZIP gzip REQUIRED)
  set(_gzipped "")
  # tavrine_gzip(<source> <output>): <output> is <source> gzipped, remade when <source> changes.
  function(tavrine_gzip source output)
    add_custom_command(OUTPUT ${output} COMMAND ${TAVRINE_GZIP} -9nc ${source} > ${output}
                       DEPENDS ${source} VERBATIM)
    set(_gzipped ${_gzipped} ${output} PARENT_SCOPE)
  endfunction()

  set(_doc_dir ${CMAKE_INSTALL_DATAROOTDIR}/doc/tavrine)
  tavrine_gzip(${_packaging}/changelog ${PROJECT_BINARY_DIR}/changelog.gz)
  install(FILES ${_packaging}/copyright ${PROJECT_SOURCE_DIR}/README.md
                ${PROJECT_BINARY_DIR}/changelog.gz DESTINATION ${_doc_dir})
  foreach(_program IN LISTS _programs)
    set(_page ${PROJECT_BINARY_DIR}/man/${_program}.1.gz)
    tavrine_gzip(${PROJECT_SOURCE_DIR}/docs/man/${_program}.1 ${_page})
    install(FILES ${_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endforeach()
  file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/man)
  add_custom_target(tavrine_gzipped_docs ALL DEPENDS ${_gzipped})
endif()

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
