# The core must never see Qt. The core target's links are checked here, at configure time; the
# core's includes by the tests below, which scan the sources when they run (see
# CheckCoreBoundary.cmake), so editing a core source never re-runs the configure step.
get_target_property(_core_links tavrine_core LINK_LIBRARIES)
foreach(_lib IN LISTS _core_links)
  if(_lib MATCHES "^Qt")
    message(FATAL_ERROR "The core target links ${_lib}")
  endif()
endforeach()

if(BUILD_TESTING)
  set(_check ${CMAKE_CURRENT_LIST_DIR}/CheckCoreBoundary.cmake)
  add_test(NAME core_includes_no_qt
           COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -P ${_check})
  # The check itself, on a small checkout: a Qt include in the core is named, one in src/ui is not.
  set(_fixture ${CMAKE_CURRENT_BINARY_DIR}/core-boundary-fixture)
  file(WRITE ${_fixture}/src/text/Leak.h "#pragma once\n  #  include <QString>\n")
  file(WRITE ${_fixture}/src/text/Plain.cpp
       "#include \"text/Leak.h\"\n// #include <QString> in a comment\n")
  file(WRITE ${_fixture}/src/ui/Shell.cpp "#include <QWidget>\n")
  add_test(NAME core_boundary_check_names_a_qt_include
           COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${_fixture} -P ${_check})
  # The message comes with the check's failure only (a pass regex makes CTest ignore the status).
  set_tests_properties(core_boundary_check_names_a_qt_include PROPERTIES
    PASS_REGULAR_EXPRESSION "src/text/Leak.h: #  include <QString>"
    FAIL_REGULAR_EXPRESSION "Plain.cpp|src/ui/")
endif()
